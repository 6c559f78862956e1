#include "Qo_Halyard.h"
#include "api/guard.h"
#include "ops/device_info.h"

extern "C" QO_HALYARD_API int32_t QO_HALYARD_CALL KvGetDeviceInfo(const QoChar* drive,
                                                                  DeviceInfo* info) {
  return halyard::api::Guarded(QO_RESULT_NO_DEVICE, [&] {
    return halyard::ops::GetDeviceInfo(halyard::api::Utf16(drive), info);
  });
}
