#include "console.h"

namespace halyard::tool {

void UseUtf8Console() {}

}  // namespace halyard::tool
