#include "platform/file.h"

namespace halyard {

File::~File() {
  Close();
}

bool File::Open(const char16_t* path) {
  Close();
  auto& os = platform::Current();
  switch (mode_) {
    case FileMode::Read:
      handle_ =
          os.OpenFile(path, platform::Access::Read, platform::Disposition::OpenExisting, true);
      break;
    case FileMode::Write:
      handle_ =
          os.OpenFile(path, platform::Access::Write, platform::Disposition::CreateAlways, false);
      break;
    case FileMode::Append:
      handle_ =
          os.OpenFile(path, platform::Access::Write, platform::Disposition::AppendAlways, false);
      break;
  }
  return handle_ != nullptr;
}

void File::Close() {
  if (handle_ == nullptr) return;
  platform::Current().CloseFile(handle_);
  handle_ = nullptr;
}

std::uint32_t File::Read(void* buffer, std::uint32_t count) {
  if (handle_ == nullptr) return 0;
  std::uint32_t delivered = 0;
  if (!platform::Current().ReadFile(handle_, buffer, count, &delivered)) return 0;
  return delivered;
}

bool File::Write(const void* buffer, std::uint32_t count) {
  if (handle_ == nullptr) return false;
  const auto* bytes = static_cast<const unsigned char*>(buffer);
  while (count > 0) {
    std::uint32_t written = 0;
    if (!platform::Current().WriteFile(handle_, bytes, count, &written)) return false;
    if (written == 0 || written > count) return false;
    bytes += written;
    count -= written;
  }
  return true;
}

bool File::Flush() {
  return handle_ != nullptr && platform::Current().FlushFile(handle_);
}

std::uint32_t File::Size() {
  return static_cast<std::uint32_t>(FullSize().value_or(0xFFFFFFFFu));
}

std::optional<std::uint64_t> File::FullSize() {
  std::uint64_t size = 0;
  if (handle_ == nullptr || !platform::Current().GetFileSize(handle_, &size)) return std::nullopt;
  return size;
}

std::optional<std::uint32_t> FileSize(const char16_t* path) {
  File file;
  if (!file.Open(path)) return std::nullopt;
  const std::uint32_t size = file.Size();
  if (size == 0xFFFFFFFFu) return std::nullopt;
  return size;
}

MappedFile::~MappedFile() {
  Release();
}

bool MappedFile::Open(const char16_t* path) {
  Release();
  if (!File::Open(path)) return false;
  platform::FileView view;
  if (!platform::Current().MapFile(handle(), &view)) {
    Close();
    return false;
  }
  view_ = view;
  // The database readers take at most 4 GiB - 1, as a 32-bit size says.
  if (view_.size >= 0xFFFFFFFFu) {
    Release();
    return false;
  }
  return true;
}

void MappedFile::Release() {
  if (view_.data != nullptr) platform::Current().UnmapFile(view_);
  view_ = {};
  Close();
}

}  // namespace halyard
