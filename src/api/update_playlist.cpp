#include "Qo_Halyard.h"
#include "api/guard.h"
#include "ops/playlist_writers.h"

extern "C" QO_HALYARD_API int32_t QO_HALYARD_CALL
KvUpdatePlaylist(const QoChar* drive, uint64_t playlistId, const QoChar* name,
                 const int32_t* trackIds, int32_t count, DeviceSpace* space) {
  return halyard::api::Guarded(QO_RESULT_NOT_REWRITTEN, [&] {
    return halyard::ops::UpdatePlaylist(halyard::api::Utf16(drive), playlistId,
                                        halyard::api::Utf16(name), trackIds, count, space);
  });
}
