// The basic delete's change to a database: one track taken out, with its playlist items.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "itdb/basic_layout.h"
#include "itdb/database_model.h"

namespace halyard::itdb::basic {

struct Removed {
  Result result = Result::Damaged;
  model::Bytes image;                        // the new file when Done
  std::optional<model::Database> remaining;  // the model of that file when Done
};

// The file `image` without the first track record whose uniqueId is `trackId` and without every
// item, in every playlist of the first playlist data set, that refers to it; `image` itself is
// not changed. When the track record goes, each sort index of the master playlist loses one
// entry and is reset to database order (0, 1, ... n - 1); its jump tables and other records are
// kept as they are. The album list is carried over unchanged, the second playlist data set (with
// three or four) is a copy of the new first with type 2, and whatever follows the last data set
// is dropped. An identifier in no record gives a copy with only that remade. Refused (Damaged)
// when the model does not read `image`, it is not of the layout the first writers rewrite, or a
// sort index does not hold one entry per track; NotBuilt when memory cannot be had.
[[nodiscard]] Removed RemoveTrack(std::span<const std::byte> image, std::int32_t trackId);

}  // namespace halyard::itdb::basic
