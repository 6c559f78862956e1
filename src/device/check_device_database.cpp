#include "device/device.h"
#include "device/device_paths.h"
#include "log/log.h"
#include "platform/file.h"

namespace halyard::device {

void LogDeviceNotFound() {
  log::Text(u"Delete file from iPod error: Can't find iPod.\r");
}

DeviceCheck CheckDeviceDatabase(const char16_t* drive, DriveRoot& root) {
  DriveRoot local;
  if (drive == nullptr || drive[0] == 0) {
    if (!LocateDevice(local)) {
      LogDeviceNotFound();
      return DeviceCheck::NoDevice;
    }
  } else if (!local.Assign(drive)) {
    // A root cut to fit could name another folder: a root that does not fit is no device.
    LogDeviceNotFound();
    return DeviceCheck::NoDevice;
  }
  root = local;

  DevicePath databasePath;
  if (!BuildDatabasePath(root, databasePath)) return DeviceCheck::NoDatabase;
  File database;
  if (!database.Open(databasePath.c_str())) {
    log::Format(u"open DB file failed: %s\r", databasePath.c_str());
    return DeviceCheck::NoDatabase;
  }
  return DeviceCheck::Ready;
}

}  // namespace halyard::device
