// KvGetPlaylistTracks: the members of one playlist the device shows, from the database alone.
#pragma once

#include <cstdint>

#include "Qo_Halyard.h"

namespace halyard::ops {

// Fills the track ids of the first min(maxCount, itemCount) items of the playlist `playlistId`
// of the list KvListPlaylists lists into `trackIds` and returns how many; with `trackIds` null
// returns the item count. QO_LIST_NOT_READ, QO_LIST_DAMAGED, QO_LIST_NO_SUCH_PLAYLIST.
[[nodiscard]] std::int32_t GetPlaylistTracks(const char16_t* drive, std::uint64_t playlistId,
                                             std::int32_t* trackIds, std::int32_t maxCount);

}  // namespace halyard::ops
