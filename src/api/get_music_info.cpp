#include "Qo_Halyard.h"
#include "api/guard.h"
#include "ops/operations.h"

extern "C" QO_HALYARD_API int32_t QO_HALYARD_CALL KvGetMusicInfoEx(const QoChar* drive,
                                                                   TrackEntry* entries,
                                                                   int32_t maxCount,
                                                                   DeviceSpace* space) {
  return halyard::api::Guarded(-1, [&] {
    return halyard::ops::GetMusicInfo(halyard::api::Utf16(drive), entries, maxCount, space);
  });
}
