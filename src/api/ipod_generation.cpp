#include "Qo_Halyard.h"
#include "api/guard.h"
#include "itdb/itdb.h"

extern "C" QO_HALYARD_API int32_t QO_HALYARD_CALL KvGetIpodGeneration(void) {
  return halyard::api::Guarded(QO_GENERATION_NONE,
                               [] { return halyard::itdb::GetIpodGeneration(); });
}
