// The basic add's change to a database: a media file just copied to the device entered as a new
// track, the last of the track list, the last item of the master playlist and, with an album
// list, the last album item.
#pragma once

#include <cstdint>
#include <span>

#include "itdb/basic_layout.h"
#include "itdb/database_model.h"
#include "itdb/track_builder.h"

namespace halyard::itdb::basic {

struct Inserted {
  Result result = Result::Damaged;
  model::Bytes image;      // the new file when Done
  std::int32_t newId = 0;  // the new track's identifier; 0 when the database is refused
};

// The file `image` with `track` added; `image` itself is not changed. The new track's
// identifier is the last track's uniqueId + 1, unless another track already has that, then the
// largest uniqueId + 1 (unsigned, wrapping); 1 for an empty track list. It is chosen before
// anything that can fail but the refusal. Every sort index of the master playlist gains the new
// track's position at its end, as does every jump table (an entry of 0, 0, position); the
// second playlist data set becomes a copy of the first with type 2, and whatever followed it is
// dropped. The new database is one this code would rewrite again. Refused (Damaged) when the
// model does not read `image`, it is not of the layout the first writers rewrite, or its album
// list holds bytes after its items.
[[nodiscard]] Inserted InsertTrack(std::span<const std::byte> image, const TrackDescription& track);

}  // namespace halyard::itdb::basic
