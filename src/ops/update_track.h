// KvUpdateTrack: a track's details corrected in any database the model reads.
#pragma once

#include <cstdint>

#include "Qo_Halyard.h"

namespace halyard::ops {

// The body of KvUpdateTrack: 0 done; 1 a bad argument (fields 0 or with a bit outside the
// QO_FIELD_* list, a tag bit without a MediaTags record of its size, a rating outside 0-100 with
// QO_FIELD_RATING, `updated` of another size); 4 no device; 19 the device held by another
// program; 6 no database read; 11 damaged; 8 a database the library does not write; 12 no track
// has `trackId`; 5 the rewrite failed (the old database is back). Nothing changes on a failure.
[[nodiscard]] std::int32_t UpdateTrack(const char16_t* drive, std::int32_t trackId,
                                       const MediaTags* tags, std::uint32_t fields,
                                       std::int32_t rating, TrackDetails* updated,
                                       DeviceSpace* space);

}  // namespace halyard::ops
