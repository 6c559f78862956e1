#include "Qo_Halyard.h"
#include "api/guard.h"

extern "C" QO_HALYARD_API int32_t QO_HALYARD_CALL KvDeleteMusicEx(const QoChar* /*drive*/,
                                                                  int32_t /*trackId*/,
                                                                  const QoChar* /*mediaPath*/,
                                                                  DeviceSpace* /*space*/) {
  return QO_DELETE_NOT_WRITTEN;  // the deletion is not built yet
}
