// What the readers share: the device's database read into the model, for reading only.
#pragma once

#include <cstdint>
#include <optional>

#include "itdb/database_model.h"
#include "text/fixed_string.h"

namespace halyard::ops {

struct ReadOutcome {
  std::int32_t failure = 0;  // QO_LIST_NOT_READ or QO_LIST_DAMAGED when there is no database
  std::optional<itdb::model::Database> database;
  DevicePath path;  // the database's, once the device is found
};

// Reads the database of the device `drive` names (null or empty: the device located). Logs the
// failure as "<exportName> error: ...".
[[nodiscard]] ReadOutcome ReadForListing(const char16_t* drive, const char16_t* exportName);

// Reads the database of the device at `root`, logging the failure as above.
[[nodiscard]] ReadOutcome ReadForListing(const DriveRoot& root, const char16_t* exportName);

}  // namespace halyard::ops
