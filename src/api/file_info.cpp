#include "Qo_Halyard.h"
#include "api/guard.h"

extern "C" QO_HALYARD_API int32_t QO_HALYARD_CALL KvGetFileInfo(const QoChar* /*path*/,
                                                                MediaInfo* /*record*/) {
  return 0;  // the media parsers are not built yet
}
