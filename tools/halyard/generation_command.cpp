// halyard generation: whether the device's database is of the later kind, which the library
// lists but never rewrites.
#include <cstdio>

#include "command.h"
#include "result_text.h"

namespace halyard::tool {
namespace {

int Generation(Args& args) {
  const bool json = args.Flag("--json");
  const int32_t result = KvGetIpodGeneration();
  switch (result) {
    case QO_GENERATION_LATER:
    case QO_GENERATION_EARLIER:
      if (json) {
        std::printf("{\"generation\": %d, \"rewritable\": %s}\n", result,
                    result == QO_GENERATION_EARLIER ? "true" : "false");
      } else if (result == QO_GENERATION_LATER) {
        std::printf(
            "1 (later kind: more than four data sets; tracks are listed, never added or "
            "deleted)\n");
      } else {
        std::printf("0 (tracks can be added and deleted)\n");
      }
      return 0;
    default:
      return FailWithResult(Export::GetIpodGeneration, result, "ask the database kind");
  }
}

}  // namespace

HALYARD_COMMAND(generation, "generation", "generation [--json]",
                "tell whether the first device's database is of the later kind", Generation);

}  // namespace halyard::tool
