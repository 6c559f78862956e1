// halyard repair: the start-up check a host makes before it uses a device. The library replaces
// iTunesDB by renaming it to iTunesDB.bak and writing a new file; a device unplugged or powered
// off in between holds no iTunesDB, or one cut short, and the previous database as
// iTunesDB.bak. Then the backup is put back under its name.
#include <array>
#include <cstdio>
#include <cstring>

#include "command.h"
#include "device/device.h"
#include "device/device_paths.h"
#include "platform/file.h"
#include "platform/platform.h"

namespace halyard::tool {
namespace {

// The database header's tag and, at offset 8, the length of the whole file.
constexpr std::size_t kHeaderBytes = 12;
constexpr char kDatabaseTag[] = "mhbd";

std::uint32_t LittleEndian32(const unsigned char* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// True when the file opens, starts with a database header, and is as long as the header says.
bool IsWhole(const char16_t* path) {
  File file;
  if (!file.Open(path)) return false;
  const std::uint32_t size = file.Size();
  std::array<unsigned char, kHeaderBytes> header{};
  if (size == 0xFFFFFFFFu || size < kHeaderBytes) return false;
  if (file.Read(header.data(), kHeaderBytes) != kHeaderBytes) return false;
  return std::memcmp(header.data(), kDatabaseTag, 4) == 0 &&
         LittleEndian32(header.data() + 8) == size;
}

int Repair(Args& args) {
  const auto drive = DriveArgument(args);
  DriveRoot root;
  if (drive.empty() ? !device::LocateDevice(root)
                    : !root.Assign(reinterpret_cast<const char16_t*>(drive.c_str()))) {
    return Fail("no device found (no removable drive holds iPod_Control\\iTunes)");
  }
  DevicePath database;
  DevicePath backup;
  if (!device::BuildDatabasePath(root, database) || !backup.Assign(database.view()) ||
      !backup.Append(device::kBackupSuffix)) {
    return Fail("the drive root is too long");
  }
  const std::string name = FromQo(reinterpret_cast<const QoChar*>(database.c_str()));
  if (IsWhole(database.c_str())) {
    std::printf("%s is whole: nothing to repair\n", name.c_str());
    return 0;
  }
  auto& os = platform::Current();
  std::uint32_t attributes = 0;
  if (!os.FindEntry(backup.c_str(), &attributes)) {
    return Fail(name + " is missing or cut short, and there is no iTunesDB.bak to put back");
  }
  // What is left of a cut-off write goes; the backup takes its place.
  if (os.FindEntry(database.c_str(), &attributes)) os.DeleteFile(database.c_str());
  if (!os.MoveFile(backup.c_str(), database.c_str())) {
    return Fail("cannot rename iTunesDB.bak to " + name);
  }
  std::printf("%s was missing or cut short: put iTunesDB.bak back in its place\n", name.c_str());
  return 0;
}

}  // namespace

HALYARD_COMMAND(repair, "repair", "repair [--drive E:\\]",
                "put iTunesDB.bak back when an interrupted rewrite left no whole iTunesDB", Repair);

}  // namespace halyard::tool
