// halyard locate: which drive holds the device.
#include <cstdio>

#include "command.h"
#include "drives.h"

namespace halyard::tool {
namespace {

int Locate(Args&) {
  const auto device = FindDevice();
  if (!device) return Fail("no device found (no removable drive holds iPod_Control\\iTunes)");
  const std::basic_string<QoChar> root(device->root.begin(), device->root.end());
  std::printf("%s\n", FromQo(root.c_str()).c_str());
  return 0;
}

}  // namespace

HALYARD_COMMAND(locate, "locate", "locate", "print the drive root of the first device found",
                Locate);

}  // namespace halyard::tool
