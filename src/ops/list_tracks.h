// KvListTracks: the tracks of any database the model reads, from the database alone.
#pragma once

#include <cstdint>

#include "Qo_Halyard.h"

namespace halyard::ops {

// Lists the first min(maxCount, trackCount) tracks into `entries` (entries[0].structSize bytes
// apart) and returns how many; with `entries` null returns the track count. Then reports the
// space into `space` when given. QO_LIST_NOT_READ (-1) without a device or a readable database,
// QO_LIST_BAD_SIZE (-2) for a record size the library does not know, QO_LIST_DAMAGED (-11) for
// a damaged database; after a failure nothing of the host's records was written.
[[nodiscard]] std::int32_t ListTracks(const char16_t* drive, TrackDetails* entries,
                                      std::int32_t maxCount, DeviceSpace* space);

}  // namespace halyard::ops
