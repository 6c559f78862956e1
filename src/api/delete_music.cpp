#include "Qo_Halyard.h"
#include "api/guard.h"
#include "ops/operations.h"

extern "C" QO_HALYARD_API int32_t QO_HALYARD_CALL KvDeleteMusicEx(const QoChar* drive,
                                                                  int32_t trackId,
                                                                  const QoChar* mediaPath,
                                                                  DeviceSpace* space) {
  return halyard::api::Guarded(QO_DELETE_NOT_WRITTEN, [&] {
    return halyard::ops::DeleteMusic(halyard::api::Utf16(drive), trackId,
                                     halyard::api::Utf16(mediaPath), space);
  });
}
