#include "Qo_Halyard.h"
#include "api/guard.h"

extern "C" QO_HALYARD_API int32_t QO_HALYARD_CALL KvGetMusicInfoEx(const QoChar* /*drive*/,
                                                                   TrackEntry* /*entries*/,
                                                                   int32_t /*maxCount*/,
                                                                   DeviceSpace* /*space*/) {
  return -1;  // the listing is not built yet
}
