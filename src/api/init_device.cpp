#include "ops/init_device.h"
#include "Qo_Halyard.h"
#include "api/guard.h"

extern "C" QO_HALYARD_API int32_t QO_HALYARD_CALL KvInitDevice(const QoChar* drive,
                                                               const QoChar* name,
                                                               DeviceSpace* space) {
  return halyard::api::Guarded(QO_RESULT_NOT_REWRITTEN, [&] {
    return halyard::ops::InitDevice(halyard::api::Utf16(drive), halyard::api::Utf16(name), space);
  });
}
