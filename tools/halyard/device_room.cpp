#include "device_room.h"

#include <filesystem>
#include <system_error>

#include "drives.h"
#include "size_text.h"

namespace halyard::tool {
namespace {

// What a file system may take beyond a file's bytes (clusters, directory entries), and how far
// the library lets a copy fall short of the free space before it refuses: below that margin a
// failed write was most likely a full device.
constexpr std::uint64_t kMargin = 1 << 20;

}  // namespace

std::u16string RootOf(const std::basic_string<QoChar>& drive) {
  if (!drive.empty()) return {drive.begin(), drive.end()};
  if (const auto device = FindDevice()) return device->root;
  return {};
}

std::optional<Room> RoomOf(const std::u16string& root) {
  if (root.empty()) return std::nullopt;
  const auto folder = HostPath(root, u"");
  if (!folder) return std::nullopt;
  std::error_code error;
  const auto space = std::filesystem::space(*folder, error);
  if (error) return std::nullopt;
  return Room{space.available, space.capacity};
}

std::optional<std::uint64_t> DatabaseBytes(const std::u16string& root) {
  if (root.empty()) return std::nullopt;
  const auto path = HostPath(root, u"iPod_Control\\iTunes\\iTunesDB");
  if (!path) return std::nullopt;
  std::error_code error;
  const auto bytes = std::filesystem::file_size(*path, error);
  if (error) return std::nullopt;
  return bytes;
}

std::optional<std::string> ShortOfRoom(const std::u16string& root, std::uint64_t needed,
                                       const std::string& what) {
  const auto room = RoomOf(root);
  if (!room || room->freeBytes >= needed + kMargin) return std::nullopt;
  return "the device has only " + SizeText(room->freeBytes, Rounding::kDown) +
         " free, too little for " + what + " (" + SizeText(needed, Rounding::kUp) + ")";
}

}  // namespace halyard::tool
