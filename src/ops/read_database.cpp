#include "ops/read_database.h"

#include "Qo_Halyard.h"
#include "device/device_paths.h"
#include "log/log.h"
#include "ops/device_database.h"
#include "ops/load_database.h"

namespace halyard::ops {

ReadOutcome ReadForListing(const char16_t* drive, const char16_t* exportName) {
  const auto root = Length16(drive) > DriveRoot::kCapacity ? std::nullopt : DeviceRoot(drive);
  if (!root) {
    log::Format(u"%s error: no device.\r", exportName);
    return {QO_LIST_NOT_READ, std::nullopt};
  }
  DevicePath path;
  const itdb::Buffer image =
      device::BuildDatabasePath(*root, path) ? LoadDatabase(path.c_str()) : itdb::Buffer();
  if (image.empty()) {
    log::Format(u"%s error: read DB file failed: %s\r", exportName, path.c_str());
    return {QO_LIST_NOT_READ, std::nullopt};
  }
  auto database = itdb::model::ParseDatabase(image);
  if (!database) {
    log::Format(u"%s error: the database is damaged: %s\r", exportName, path.c_str());
    return {QO_LIST_DAMAGED, std::nullopt};
  }
  return {0, std::move(database)};
}

}  // namespace halyard::ops
