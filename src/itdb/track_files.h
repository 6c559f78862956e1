// The files the tracks of a database name, as the device finds them by their locations.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "itdb/database_model.h"

namespace halyard::itdb {

// The file names that tracks of `database` give in the folder whose names below the device root
// are `folder` (such as "iPod_Control", "Music", "F23"): the last name of every location whose
// names before it are the folder's, compared as Windows compares names, each without its
// trailing dots and spaces. A track names its file whether the file is on the device or not.
[[nodiscard]] std::vector<std::u16string> FileNamesIn(const model::Database& database,
                                                      std::span<const std::u16string_view> folder);

}  // namespace halyard::itdb
