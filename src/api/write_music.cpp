#include "Qo_Halyard.h"
#include "api/guard.h"
#include "ops/add_to_device.h"

extern "C" QO_HALYARD_API int32_t QO_HALYARD_CALL KvWriteMusicEx(
    const QoChar* sourcePath, const QoChar* title, int32_t durationMs, const QoChar* drive,
    TrackEntry* entry, QoWindow progressWindow, DeviceSpace* space) {
  // The only argument check made before any work: nothing is logged for it.
  if (sourcePath == nullptr || title == nullptr || durationMs < 0) return QO_WRITE_BAD_ARGUMENT;
  return halyard::api::Guarded(QO_WRITE_NOT_WRITTEN, [&] {
    return halyard::ops::AddToDevice(halyard::api::Utf16(sourcePath), halyard::api::Utf16(title),
                                     durationMs, halyard::api::Utf16(drive), entry, progressWindow,
                                     space);
  });
}
