// KvDeleteTrack: a track taken out of any database the model reads, then its file deleted.
#pragma once

#include <cstdint>

#include "Qo_Halyard.h"

namespace halyard::ops {

// The body of KvDeleteTrack: 0 done; 4 no device; 6 no database read; 11 damaged; 8 a database
// the device checks a signature over; 12 no track has `trackId` (nothing changed); 5 the
// rewrite failed (the old database is back, the file kept). The track's file is deleted after
// the new database is written, unless a remaining track names it.
[[nodiscard]] std::int32_t DeleteTrack(const char16_t* drive, std::int32_t trackId,
                                       DeviceSpace* space);

}  // namespace halyard::ops
