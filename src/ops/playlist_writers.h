// KvCreatePlaylist, KvUpdatePlaylist and KvDeletePlaylist: a playlist made, changed or removed in
// every playlist data set of type 2 and 3, through the writers' shared rewrite (RewriteWith).
#pragma once

#include <cstdint>

#include "Qo_Halyard.h"

namespace halyard::ops {

// 0 with the new id in `playlistId`; 1 (`name` absent or empty, `count` below 0, `trackIds`
// absent with `count` above 0, `playlistId` absent); 12 a member names no track; 11 no playlist
// data set; the rewrite's results. `playlistId` is written only on success.
[[nodiscard]] std::int32_t CreatePlaylist(const char16_t* drive, const char16_t* name,
                                          const std::int32_t* trackIds, std::int32_t count,
                                          std::uint64_t* playlistId, DeviceSpace* space);

// `name` absent keeps the name (given, it must not be empty); `count` -1 keeps the members, 0
// empties the playlist; asking for no change is a bad argument (1), as is `count` below -1 or
// `trackIds` absent with `count` above 0. 12 no playlist has the id (or two of one data set
// share it) or a member names no track; 13 new members for the master, a smart or the podcasts
// playlist; 11 no playlist data set; the rewrite's results.
[[nodiscard]] std::int32_t UpdatePlaylist(const char16_t* drive, std::uint64_t playlistId,
                                          const char16_t* name, const std::int32_t* trackIds,
                                          std::int32_t count, DeviceSpace* space);

// 0; 12 no playlist has the id; 13 the master playlist; 11 no playlist data set; the rewrite's
// results.
[[nodiscard]] std::int32_t DeletePlaylist(const char16_t* drive, std::uint64_t playlistId,
                                          DeviceSpace* space);

}  // namespace halyard::ops
