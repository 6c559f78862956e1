#include <windows.h>

#include "console.h"

namespace halyard::tool {

void UseUtf8Console() {
  SetConsoleOutputCP(CP_UTF8);
}

}  // namespace halyard::tool
