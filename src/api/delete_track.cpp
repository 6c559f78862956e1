#include "ops/delete_track.h"
#include "Qo_Halyard.h"
#include "api/guard.h"

extern "C" QO_HALYARD_API int32_t QO_HALYARD_CALL KvDeleteTrack(const QoChar* drive,
                                                                int32_t trackId,
                                                                DeviceSpace* space) {
  return halyard::api::Guarded(QO_RESULT_NOT_REWRITTEN, [&] {
    return halyard::ops::DeleteTrack(halyard::api::Utf16(drive), trackId, space);
  });
}
