// What the listings share: the device's database image, for reading only, and the failure each
// reports when the walk over it finds it damaged.
#pragma once

#include <cstdint>
#include <memory>

#include "ops/load_database.h"
#include "text/fixed_string.h"

namespace halyard::ops {

struct ReadOutcome {
  std::int32_t failure = 0;  // QO_LIST_NOT_READ when there is no image
  std::unique_ptr<DatabaseImage> image;
  DevicePath path;  // the database's, once the device is found

  // Logs "<exportName> error: the database is damaged: <path>" and returns QO_LIST_DAMAGED.
  [[nodiscard]] std::int32_t Damaged(const char16_t* exportName) const;
};

// Loads the database of the device `drive` names (null or empty: the device located). Logs the
// failure as "<exportName> error: ...".
[[nodiscard]] ReadOutcome ReadForListing(const char16_t* drive, const char16_t* exportName);

// Loads the database of the device at `root`, logging the failure as above.
[[nodiscard]] ReadOutcome ReadForListing(const DriveRoot& root, const char16_t* exportName);

}  // namespace halyard::ops
