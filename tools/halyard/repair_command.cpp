// halyard repair: the start-up check a host makes before it uses a device. The library replaces
// iTunesDB by renaming it to iTunesDB.bak and writing a new file; a device unplugged or powered
// off in between holds no iTunesDB, or one cut short, and the previous database as
// iTunesDB.bak. Then the backup is put back under its name.
#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

#include "command.h"
#include "drives.h"

namespace halyard::tool {
namespace {

// The database header's tag and, at offset 8, the length of the whole file.
constexpr std::size_t kHeaderBytes = 12;
constexpr char kDatabaseTag[] = "mhbd";
constexpr char16_t kDatabase[] = u"iPod_Control\\iTunes\\iTunesDB";
constexpr char16_t kBackup[] = u"iPod_Control\\iTunes\\iTunesDB.bak";

std::uint32_t LittleEndian32(const unsigned char* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// True when the file opens, starts with a database header, and is as long as the header says.
bool IsWhole(const std::filesystem::path& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  if (error || size < kHeaderBytes || size > 0xFFFFFFFFu) return false;
  std::ifstream file(path, std::ios::binary);
  std::array<unsigned char, kHeaderBytes> header{};
  if (!file.read(reinterpret_cast<char*>(header.data()), kHeaderBytes)) return false;
  return std::memcmp(header.data(), kDatabaseTag, 4) == 0 &&
         LittleEndian32(header.data() + 8) == size;
}

int Repair(Args& args) {
  const auto drive = DriveArgument(args);
  std::u16string root(drive.begin(), drive.end());
  if (root.empty()) {
    const auto device = FindDevice();
    if (!device) return Fail("no device found (no removable drive holds iPod_Control\\iTunes)");
    root = device->root;
  }
  const auto database = HostPath(root, kDatabase);
  const auto backup = HostPath(root, kBackup);
  if (!database || !backup) return Fail("no device found (no drive has that root)");
  const std::u16string shown = root + kDatabase;
  const std::string name = FromQo(std::basic_string<QoChar>(shown.begin(), shown.end()).c_str());
  if (IsWhole(*database)) {
    std::printf("%s is whole: nothing to repair\n", name.c_str());
    return 0;
  }
  std::error_code error;
  if (!std::filesystem::exists(*backup, error)) {
    return Fail(name + " is missing or cut short, and there is no iTunesDB.bak to put back");
  }
  // What is left of a cut-off write goes; the backup takes its place.
  std::filesystem::remove(*database, error);
  std::filesystem::rename(*backup, *database, error);
  if (error) return Fail("cannot rename iTunesDB.bak to " + name);
  std::printf("%s was missing or cut short: put iTunesDB.bak back in its place\n", name.c_str());
  return 0;
}

}  // namespace

HALYARD_COMMAND(repair, "repair", "repair [--drive E:\\]",
                "put iTunesDB.bak back when an interrupted rewrite left no whole iTunesDB", Repair);

}  // namespace halyard::tool
