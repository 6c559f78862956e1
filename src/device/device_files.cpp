#include "device/device_files.h"

#include "device/device_links.h"
#include "device/device_paths.h"
#include "platform/file.h"
#include "platform/platform.h"

namespace halyard::device {
namespace {

bool BuildPath(const DriveRoot& root, std::u16string_view tail, DevicePath& path) {
  path.Clear();
  return path.Append(root.view()) && path.Append(tail);
}

}  // namespace

std::optional<std::uint32_t> MusicFolderNumber(std::u16string_view name) {
  const auto digit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
  if (name.size() != 3 || (name[0] != u'F' && name[0] != u'f') || !digit(name[1]) ||
      !digit(name[2])) {
    return std::nullopt;
  }
  return static_cast<std::uint32_t>((name[1] - u'0') * 10 + (name[2] - u'0'));
}

bool EnsureFolder(const DriveRoot& root, const DevicePath& folder) {
  auto& os = platform::Current();
  std::uint32_t attributes = 0;
  if (os.FindEntry(folder.c_str(), &attributes) &&
      (attributes & platform::kAttributeDirectory) != 0) {
    return true;
  }
  return StaysOnDevice(root.view(), folder.view()) && os.CreateDirectory(folder.c_str());
}

bool IsDeviceRoot(const DriveRoot& root) {
  DevicePath folder;
  std::uint32_t attributes = 0;
  return BuildPath(root, kDeviceFolder, folder) &&
         platform::Current().FindEntry(folder.c_str(), &attributes) &&
         (attributes & platform::kAttributeDirectory) != 0;
}

std::vector<std::byte> ReadDeviceFile(const DriveRoot& root, std::u16string_view tail,
                                      std::uint32_t limit) {
  DevicePath path;
  File file;
  if (!BuildPath(root, tail, path) || !file.Open(path.c_str())) return {};
  const std::uint32_t size = file.Size();
  if (size == 0xFFFFFFFFu || size == 0) return {};
  std::vector<std::byte> bytes(size < limit ? size : limit);
  std::size_t filled = 0;
  // A read may deliver less than asked; the file is read until it has no more to give.
  while (filled < bytes.size()) {
    const std::uint32_t got =
        file.Read(bytes.data() + filled, static_cast<std::uint32_t>(bytes.size() - filled));
    if (got == 0) break;
    filled += got;
  }
  bytes.resize(filled);
  return bytes;
}

std::uint32_t CountMusicFolders(const DriveRoot& root) {
  DevicePath music;
  if (!BuildPath(root, kMusicTail, music)) return 0;
  std::uint32_t count = 0;
  (void)platform::Current().ListFolder(
      music.c_str(), [&](const char16_t* name, std::uint32_t attributes) {
        if ((attributes & platform::kAttributeDirectory) != 0 && MusicFolderNumber(name)) ++count;
      });
  return count;
}

bool IsReadOnlyVolume(const DriveRoot& root) {
  return platform::Current().IsReadOnlyVolume(root.c_str());
}

DeviceSpace QuerySpace(const char16_t* root) {
  platform::VolumeSpace volume;
  if (!platform::Current().GetDiskFreeSpace(root, &volume)) volume = {};
  return DeviceSpace{
      static_cast<std::int32_t>(static_cast<std::uint32_t>(volume.totalBytes >> 20)),
      static_cast<std::int32_t>(static_cast<std::uint32_t>(volume.availableBytes >> 20))};
}

}  // namespace halyard::device
