#include "ops/read_database.h"

#include "Qo_Halyard.h"
#include "device/device_paths.h"
#include "log/log.h"
#include "ops/device_database.h"

namespace halyard::ops {

std::int32_t ReadOutcome::Damaged(const char16_t* exportName) const {
  log::Format(u"%s error: the database is damaged: %s\r", exportName, path.c_str());
  return QO_LIST_DAMAGED;
}

ReadOutcome ReadForListing(const char16_t* drive, const char16_t* exportName) {
  const auto root = Length16(drive) > DriveRoot::kCapacity ? std::nullopt : DeviceRoot(drive);
  if (!root) {
    log::Format(u"%s error: no device.\r", exportName);
    ReadOutcome outcome;
    outcome.failure = QO_LIST_NOT_READ;
    return outcome;
  }
  return ReadForListing(*root, exportName);
}

ReadOutcome ReadForListing(const DriveRoot& root, const char16_t* exportName) {
  ReadOutcome outcome;
  if (!device::BuildDatabasePath(root, outcome.path)) {
    log::Format(u"%s error: no database path under %s\r", exportName, root.c_str());
    outcome.failure = QO_LIST_NOT_READ;
    return outcome;
  }
  outcome.image = std::make_unique<DatabaseImage>(outcome.path.c_str());
  if (outcome.image->empty()) {
    log::Format(u"%s error: read DB file failed: %s\r", exportName, outcome.path.c_str());
    outcome.failure = QO_LIST_NOT_READ;
  }
  return outcome;
}

}  // namespace halyard::ops
