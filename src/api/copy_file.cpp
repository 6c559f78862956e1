#include "Qo_Halyard.h"
#include "api/guard.h"
#include "ops/operations.h"

extern "C" QO_HALYARD_API int32_t QO_HALYARD_CALL KvCopyFile(const QoChar* sourcePath,
                                                             const QoChar* destinationPath,
                                                             QoWindow progressWindow) {
  return halyard::api::Guarded(0, [&] {
    return halyard::ops::CopyFile(halyard::api::Utf16(sourcePath),
                                  halyard::api::Utf16(destinationPath), progressWindow);
  });
}
