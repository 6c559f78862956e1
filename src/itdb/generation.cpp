#include "device/device.h"
#include "device/device_paths.h"
#include "itdb/byte_view.h"
#include "itdb/itdb.h"
#include "itdb/layout.h"
#include "itdb/load_database.h"

namespace halyard::itdb {

std::int32_t GetIpodGeneration() {
  DriveRoot root;
  if (device::CheckDeviceDatabase(nullptr, root) != device::DeviceCheck::Ready) return -1;
  DevicePath databasePath;
  if (!device::BuildDatabasePath(root, databasePath)) return -1;

  const Buffer image = LoadDatabase(databasePath.c_str());
  // The count is read as it stands, whatever the rest of the file holds; a file too short to
  // hold it has not been read as a database.
  const auto dataSetCount = ByteView(image.bytes()).I32LE(mhbd::kDataSetCount);
  if (!dataSetCount) {
    LogDatabaseNotRead(databasePath.c_str());
    return -1;
  }
  return IsLaterKind(*dataSetCount) ? 1 : 0;
}

}  // namespace halyard::itdb
