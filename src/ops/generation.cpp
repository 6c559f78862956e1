#include "device/device.h"
#include "device/device_paths.h"
#include "itdb/database.h"
#include "ops/load_database.h"
#include "ops/operations.h"

namespace halyard::ops {

std::int32_t GetIpodGeneration() {
  DriveRoot root;
  if (device::CheckDeviceDatabase(nullptr, root) != device::DeviceCheck::Ready) return -1;
  DevicePath databasePath;
  if (!device::BuildDatabasePath(root, databasePath)) return -1;

  const itdb::Buffer image = LoadDatabase(databasePath.c_str());
  const itdb::ImageKind kind = itdb::ClassifyImage(image.bytes());
  if (kind == itdb::ImageKind::NotRead) {
    LogDatabaseNotRead(databasePath.c_str());
    return -1;
  }
  return kind == itdb::ImageKind::LaterKind ? 1 : 0;
}

}  // namespace halyard::ops
