#include "Qo_Halyard.h"
#include "api/guard.h"

extern "C" QO_HALYARD_API int32_t QO_HALYARD_CALL KvGetIpodGeneration(void) {
  return QO_GENERATION_NONE;  // the database reader is not built yet
}
