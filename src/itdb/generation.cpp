#include "device/device.h"
#include "device/device_paths.h"
#include "itdb/database.h"
#include "itdb/itdb.h"
#include "itdb/load_database.h"

namespace halyard::itdb {

std::int32_t GetIpodGeneration() {
  DriveRoot root;
  if (device::CheckDeviceDatabase(nullptr, root) != device::DeviceCheck::Ready) return -1;
  DevicePath databasePath;
  if (!device::BuildDatabasePath(root, databasePath)) return -1;

  const Buffer image = LoadDatabase(databasePath.c_str());
  const ImageKind kind = ClassifyImage(image.bytes());
  if (kind == ImageKind::NotRead) {
    LogDatabaseNotRead(databasePath.c_str());
    return -1;
  }
  return kind == ImageKind::LaterKind ? 1 : 0;
}

}  // namespace halyard::itdb
