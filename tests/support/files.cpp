#include "device/device_paths.h"
#include "platform/file.h"
#include "platform/platform.h"
#include "support/drive_env.h"
#include "text/utf8.h"

namespace halyard::test {
namespace {

// Installs the native backend for the length of a scope, so test-side file access never hits
// the faults a test has armed.
class NativeScope {
 public:
  NativeScope() : previous_(&platform::Current()) { platform::SetCurrent(nullptr); }
  ~NativeScope() { platform::SetCurrent(previous_ == &platform::Native() ? nullptr : previous_); }

 private:
  platform::Platform* previous_;
};

}  // namespace

std::u16string Join(std::u16string_view root, std::u16string_view tail) {
  std::u16string path(root);
  path += tail;
  return path;
}

std::u16string DatabasePath(std::u16string_view root) {
  return Join(root, device::kDatabaseTail);
}

bool WriteBytes(const std::u16string& path, std::span<const std::byte> bytes) {
  NativeScope native;
  File file;
  file.SetWriteMode(FileMode::Write);
  if (!file.Open(path.c_str())) return false;
  return bytes.empty() || file.Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

bool WriteText(const std::u16string& path, std::string_view text) {
  return WriteBytes(path, std::as_bytes(std::span(text.data(), text.size())));
}

std::optional<std::vector<std::byte>> ReadBytes(const std::u16string& path) {
  NativeScope native;
  File file;
  if (!file.Open(path.c_str())) return std::nullopt;
  const std::uint32_t size = file.Size();
  if (size == 0xFFFFFFFFu) return std::nullopt;
  std::vector<std::byte> bytes(size);
  if (size != 0 && file.Read(bytes.data(), size) != size) return std::nullopt;
  return bytes;
}

bool Exists(const std::u16string& path) {
  std::uint32_t attributes = 0;
  return platform::Native().FindEntry(path.c_str(), &attributes);
}

bool IsFolder(const std::u16string& path) {
  std::uint32_t attributes = 0;
  return platform::Native().FindEntry(path.c_str(), &attributes) &&
         (attributes & platform::kAttributeDirectory) != 0;
}

bool MakeFolder(const std::u16string& path) {
  return platform::Native().CreateDirectory(path.c_str());
}

bool RemoveFile(const std::u16string& path) {
  return platform::Native().DeleteFile(path.c_str());
}

std::vector<std::byte> Bytes(std::string_view text) {
  const auto view = std::as_bytes(std::span(text.data(), text.size()));
  return {view.begin(), view.end()};
}

}  // namespace halyard::test

namespace halyard::test {
std::u16string Utf16(std::string_view utf8) {
  return FromUtf8(utf8);
}
}  // namespace halyard::test
