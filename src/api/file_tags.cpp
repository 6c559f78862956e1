#include "Qo_Halyard.h"
#include "api/guard.h"
#include "ops/get_file_tags.h"

extern "C" QO_HALYARD_API int32_t QO_HALYARD_CALL KvGetFileTags(const QoChar* path,
                                                                MediaTags* tags) {
  return halyard::api::Guarded(
      0, [&] { return halyard::ops::GetFileTags(halyard::api::Utf16(path), tags); });
}
