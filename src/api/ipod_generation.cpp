#include "Qo_Halyard.h"
#include "api/guard.h"
#include "ops/operations.h"

extern "C" QO_HALYARD_API int32_t QO_HALYARD_CALL KvGetIpodGeneration(void) {
  return halyard::api::Guarded(QO_GENERATION_NONE,
                               [] { return halyard::ops::GetIpodGeneration(); });
}
