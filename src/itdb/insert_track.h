// Entering a media file just copied to the device into its database as a new track: the last
// track of the track list, the last item of the master playlist and, with an album list, the
// last album item; then replacing the database file (replace_database.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "itdb/database_map.h"

namespace halyard::itdb {

struct InsertionPoints {
  DatabaseMap map;         // where the new records go, and the fields to patch
  std::int32_t newId = 0;  // the new track's uniqueId
};

// The positions of a database the insertion splices into, and the new track's identifier: the
// last track's uniqueId + 1, unless another track already has that, then the largest uniqueId + 1;
// 1 for an empty track list. None when the database is damaged or of the later kind (see
// database_map.h).
[[nodiscard]] std::optional<InsertionPoints> FindInsertionPoints(std::span<const std::byte> image);

// Adds the track for the file at `destinationPath` to the database `image` (as loaded from
// `databasePath`) and replaces the database file. Writes the new identifier into `newIdOut`
// (when given) before anything that can fail; 0 when the database is damaged and no identifier
// can be chosen. `image` is not changed. True when the new database was written; false when the
// database is damaged or of the later kind, memory cannot be had, or the file could not be
// replaced, and then the device holds the database as it was.
[[nodiscard]] bool InsertTrack(const char16_t* databasePath, const char16_t* destinationPath,
                               const std::byte* image, std::int32_t imageSize,
                               const char16_t* title, std::uint32_t durationMs,
                               std::int32_t* newIdOut);

}  // namespace halyard::itdb
