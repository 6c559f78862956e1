#include "device/device.h"
#include "device/device_files.h"
#include "log/log.h"
#include "platform/platform.h"

namespace halyard::device {

void ReportSpace(DeviceSpace* space, const char16_t* root) {
  log::Text(u"Get iPod FreeSpace and TotalSpace.\r");
  const DeviceSpace volume = QuerySpace(root);
  if (space != nullptr) *space = volume;
  log::Format(u"FreeSpace is %d M;  TotalSpace is %d M;\r", volume.freeMb, volume.totalMb);
}

bool FileIsPresent(const char16_t* path) {
  std::uint32_t attributes = 0;
  return platform::Current().FindEntry(path, &attributes);
}

}  // namespace halyard::device
