#include "ops/list_tracks.h"
#include "Qo_Halyard.h"
#include "api/guard.h"

extern "C" QO_HALYARD_API int32_t QO_HALYARD_CALL KvListTracks(const QoChar* drive,
                                                               TrackDetails* entries,
                                                               int32_t maxCount,
                                                               DeviceSpace* space) {
  return halyard::api::Guarded(QO_LIST_NOT_READ, [&] {
    return halyard::ops::ListTracks(halyard::api::Utf16(drive), entries, maxCount, space);
  });
}
