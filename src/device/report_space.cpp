#include "device/device.h"
#include "log/log.h"
#include "platform/platform.h"

namespace halyard::device {

void ReportSpace(DeviceSpace* space, const char16_t* root) {
  log::Text(u"Get iPod FreeSpace and TotalSpace.\r");
  platform::VolumeSpace volume;
  if (!platform::Current().GetDiskFreeSpace(root, &volume)) volume = {};
  const auto totalMb =
      static_cast<std::int32_t>(static_cast<std::uint32_t>(volume.totalBytes >> 20));
  const auto freeMb =
      static_cast<std::int32_t>(static_cast<std::uint32_t>(volume.availableBytes >> 20));
  if (space != nullptr) {
    space->totalMb = totalMb;
    space->freeMb = freeMb;
  }
  log::Format(u"FreeSpace is %d M;  TotalSpace is %d M;\r", freeMb, totalMb);
}

bool FileIsPresent(const char16_t* path) {
  std::uint32_t attributes = 0;
  return platform::Current().FindEntry(path, &attributes);
}

}  // namespace halyard::device
