#include "Qo_Halyard.h"
#include "api/guard.h"

extern "C" QO_HALYARD_API int32_t QO_HALYARD_CALL KvCopyFile(const QoChar* /*sourcePath*/,
                                                             const QoChar* /*destinationPath*/,
                                                             QoWindow /*progressWindow*/) {
  return 0;  // the copy is not built yet
}
