// KvListPlaylists: the playlists the device shows, from the database alone.
#pragma once

#include <cstdint>

#include "Qo_Halyard.h"

namespace halyard::ops {

// Fills the first min(maxCount, playlistCount) playlists of the list the device shows (the
// type-2 data set's, else the type-3 one's), master first, into `entries` and returns how many;
// with `entries` null returns the playlist count. QO_LIST_NOT_READ, QO_LIST_BAD_SIZE
// (entries[0].structSize unknown), QO_LIST_DAMAGED; after a failure no record was written.
[[nodiscard]] std::int32_t ListPlaylists(const char16_t* drive, PlaylistDetails* entries,
                                         std::int32_t maxCount);

}  // namespace halyard::ops
