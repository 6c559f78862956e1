#include "ops/rewrite_with.h"

#include "device/device.h"
#include "log/log.h"
#include "ops/device_database.h"
#include "ops/device_hold.h"
#include "ops/replace_database.h"

namespace halyard::ops {
namespace {

std::int32_t NotRewritten(const char16_t* exportName) {
  log::Format(u"%s error: database not rewritten.\r", exportName);
  return QO_RESULT_NOT_REWRITTEN;
}

std::int32_t Run(const char16_t* exportName, const char16_t* drive, const ModelChange& change,
                 DeviceSpace* space, RewrittenBeside* beside) {
  const auto root = DeviceRoot(drive);
  if (!root) {
    log::Format(u"%s error: no device.\r", exportName);
    return QO_RESULT_NO_DEVICE;
  }
  const DeviceHold hold(root->c_str());
  if (!hold.held()) {
    log::Format(u"%s error: another program is writing the device.\r", exportName);
    return QO_RESULT_DEVICE_BUSY;
  }
  LoadOutcome loaded = LoadForWriting(*root);
  if (!loaded.database) {
    log::Format(u"%s error: database refused with %d.\r", exportName, loaded.result);
    return loaded.result;
  }
  const std::int32_t changed = change(loaded.database->model);
  if (changed != QO_RESULT_OK) return changed;
  auto newImage = itdb::model::Serialize(loaded.database->model);
  std::optional<CompanionFile> companion;
  if (beside != nullptr && beside->image) {
    companion = CompanionFile{beside->path.c_str(), *beside->image};
  }
  if (!newImage || !ReplaceDatabase(loaded.database->path.c_str(), loaded.database->image.bytes(),
                                    *newImage, loaded.database->signingKey,
                                    loaded.database->shuffle, companion ? &*companion : nullptr)) {
    return NotRewritten(exportName);
  }
  // Only once the new database is in place, so that no play is counted twice.
  loaded.database->recorded.DeleteMerged();
  if (space != nullptr) device::ReportSpace(space, root->c_str());
  return QO_RESULT_OK;
}

}  // namespace

std::int32_t RewriteWith(const char16_t* exportName, const char16_t* drive,
                         const ModelChange& change, DeviceSpace* space, RewrittenBeside* beside) {
  if (Length16(drive) > DriveRoot::kCapacity) {
    log::Format(u"%s error: bad argument.\r", exportName);
    return QO_RESULT_BAD_ARGUMENT;
  }
  try {
    return Run(exportName, drive, change, space, beside);
  } catch (...) {
    return NotRewritten(exportName);
  }
}

}  // namespace halyard::ops
