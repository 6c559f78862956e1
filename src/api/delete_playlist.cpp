#include "Qo_Halyard.h"
#include "api/guard.h"
#include "ops/playlist_writers.h"

extern "C" QO_HALYARD_API int32_t QO_HALYARD_CALL KvDeletePlaylist(const QoChar* drive,
                                                                   uint64_t playlistId,
                                                                   DeviceSpace* space) {
  return halyard::api::Guarded(QO_RESULT_NOT_REWRITTEN, [&] {
    return halyard::ops::DeletePlaylist(halyard::api::Utf16(drive), playlistId, space);
  });
}
