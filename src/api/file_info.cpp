#include "Qo_Halyard.h"
#include "api/guard.h"
#include "media/inspect.h"

extern "C" QO_HALYARD_API int32_t QO_HALYARD_CALL KvGetFileInfo(const QoChar* path,
                                                                MediaInfo* record) {
  return halyard::api::Guarded(
      0, [&] { return halyard::media::GetFileInfo(halyard::api::Utf16(path), record); });
}
