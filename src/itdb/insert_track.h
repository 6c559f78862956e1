// Entering a media file just copied to the device into a database image as a new track: the
// last track of the track list, the last item of the master playlist and, with an album list,
// the last album item.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "itdb/buffer.h"
#include "itdb/database_map.h"
#include "itdb/track_builder.h"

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

enum class InsertResult : std::uint8_t {
  Done,
  Damaged,   // the database is damaged or of the later kind
  NotBuilt,  // memory could not be had, or the location would not fit its record
};

struct InsertedImage {
  InsertResult result = InsertResult::Damaged;
  Buffer image;            // the new image when Done
  std::int32_t newId = 0;  // the new track's identifier; 0 when the database is damaged
};

// The image with `track` added; `image` itself is not changed. The new image has been walked
// again and is one this code would rewrite. The identifier is chosen before anything that can
// fail but the damage.
[[nodiscard]] InsertedImage InsertTrack(std::span<const std::byte> image,
                                        const TrackDescription& track);

}  // namespace halyard::itdb
