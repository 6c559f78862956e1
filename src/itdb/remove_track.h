// Taking one track out of a database image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "itdb/buffer.h"

namespace halyard::itdb {

enum class RemoveResult : std::uint8_t { Done, Damaged, NoMemory };

struct RemovedImage {
  RemoveResult result = RemoveResult::Damaged;
  Buffer image;  // the new image when Done
};

// The image without the first track record whose uniqueId is `trackId` and without every
// playlist item, in every playlist, that refers to it; `image` itself is not changed. When the
// track record goes, each sort index of the master playlist loses one entry and is reset to
// database order (0, 1, ... n - 1); its jump tables and other records are kept as they are
// (database_map.h). The album list is carried over unchanged, and with three or four data sets
// the second playlist data set is a copy of the new first with type 2. An identifier in no record
// gives a copy with only the second playlist data set remade. Damaged when the database is damaged
// or of the later kind (see database_map.h), or a sort index does not hold one entry per track.
[[nodiscard]] RemovedImage RemoveTrack(std::span<const std::byte> image, std::int32_t trackId);

}  // namespace halyard::itdb
