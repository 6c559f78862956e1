#include <array>

#include "device/device.h"
#include "device/device_paths.h"
#include "log/log.h"
#include "platform/platform.h"

namespace halyard::device {
namespace {

constexpr std::uint32_t kDriveListUnits = 200;
constexpr std::size_t kEntryStride = 4;  // "E:\" and its terminator

void LogDriveType(platform::DriveType type, const char16_t* entry) {
  using platform::DriveType;
  switch (type) {
    case DriveType::Unknown:
      log::Format(u"Type of Disk: Unknow Type: %s\r", entry);
      break;
    case DriveType::Removable:
      log::Format(u"Type of Disk: REMOVABLE Type: %s\r", entry);
      break;
    case DriveType::Fixed:
      log::Format(u"Type of Disk: FIXED Type: %s\r", entry);
      break;
    case DriveType::CdRom:
      log::Format(u"Type of Disk: CDROM Type: %s\r", entry);
      break;
    case DriveType::RamDisk:
      log::Format(u"Type of Disk: RAMDISK Type: %s\r", entry);
      break;
    default:  // no root, network drives and unknown values are not logged
      break;
  }
}

}  // namespace

bool LocateDevice(DriveRoot& root) {
  auto& os = platform::Current();
  std::array<char16_t, kDriveListUnits> list{};
  if (os.GetLogicalDriveStrings(kDriveListUnits, list.data()) == 0) return false;

  for (std::size_t at = 0; at + kEntryStride <= list.size() && list[at] != 0; at += kEntryStride) {
    DrivePath entry;
    std::size_t length = 0;
    while (length < kEntryStride - 1 && list[at + length] != 0) ++length;
    if (!entry.Assign(std::u16string_view(&list[at], length))) continue;

    LogDriveType(os.GetDriveType(entry.c_str()), entry.c_str());
    if (os.GetDriveType(entry.c_str()) != platform::DriveType::Removable) continue;
    log::Format(u"Find 'iPod_Control' under the disk: %s\r", entry.c_str());

    DrivePath folder;
    if (!folder.Assign(entry.view())) continue;
    if (folder.view() == u"A:\\") continue;  // the floppy drive is never searched
    if (!folder.Append(kDeviceFolder)) continue;
    std::uint32_t attributes = 0;
    if (!os.FindEntry(folder.c_str(), &attributes)) continue;
    if ((attributes & platform::kAttributeDirectory) == 0) continue;

    if (!root.Assign(entry.view())) continue;
    log::Format(u"Find out 'iPod_Control' under the disk: %s\r", entry.c_str());
    return true;
  }
  return false;
}

}  // namespace halyard::device
