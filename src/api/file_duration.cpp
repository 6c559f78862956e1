#include "Qo_Halyard.h"
#include "api/guard.h"
#include "media/inspect.h"

extern "C" QO_HALYARD_API int32_t QO_HALYARD_CALL KvGetFileDuration(const QoChar* path) {
  return halyard::api::Guarded(
      0, [&] { return halyard::media::GetFileDuration(halyard::api::Utf16(path)); });
}
