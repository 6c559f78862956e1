#include "ops/get_playlist_tracks.h"
#include "Qo_Halyard.h"
#include "api/guard.h"

extern "C" QO_HALYARD_API int32_t QO_HALYARD_CALL KvGetPlaylistTracks(const QoChar* drive,
                                                                      uint64_t playlistId,
                                                                      int32_t* trackIds,
                                                                      int32_t maxCount) {
  return halyard::api::Guarded(QO_LIST_NOT_READ, [&] {
    return halyard::ops::GetPlaylistTracks(halyard::api::Utf16(drive), playlistId, trackIds,
                                           maxCount);
  });
}
