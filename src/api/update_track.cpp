#include "ops/update_track.h"
#include "Qo_Halyard.h"
#include "api/guard.h"

extern "C" QO_HALYARD_API int32_t QO_HALYARD_CALL
KvUpdateTrack(const QoChar* drive, int32_t trackId, const MediaTags* tags, uint32_t fields,
              int32_t rating, TrackDetails* updated, DeviceSpace* space) {
  return halyard::api::Guarded(QO_RESULT_NOT_REWRITTEN, [&] {
    return halyard::ops::UpdateTrack(halyard::api::Utf16(drive), trackId, tags, fields, rating,
                                     updated, space);
  });
}
