#include "ops/add_track.h"
#include "Qo_Halyard.h"
#include "api/guard.h"

extern "C" QO_HALYARD_API int32_t QO_HALYARD_CALL
KvAddTrack(const QoChar* sourcePath, const MediaTags* tags, const QoChar* drive,
           TrackDetails* added, QoWindow progressWindow, DeviceSpace* space) {
  return halyard::api::Guarded(QO_RESULT_NOT_REWRITTEN, [&] {
    return halyard::ops::AddTrack(halyard::api::Utf16(sourcePath), tags, halyard::api::Utf16(drive),
                                  added, progressWindow, space);
  });
}
