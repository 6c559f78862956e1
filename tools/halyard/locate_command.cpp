// halyard locate: which drive holds the device.
#include <cstdio>

#include "command.h"
#include "drives.h"
#include "json_text.h"

namespace halyard::tool {
namespace {

int Locate(Args& args) {
  const bool json = args.Flag("--json");
  const auto device = FindDevice();
  if (!device) return Fail("no device found (no removable drive holds iPod_Control\\iTunes)");
  const std::basic_string<QoChar> root(device->root.begin(), device->root.end());
  if (json) {
    std::printf("{\"root\": %s}\n", JsonString(FromQo(root.c_str())).c_str());
  } else {
    std::printf("%s\n", FromQo(root.c_str()).c_str());
  }
  return 0;
}

}  // namespace

HALYARD_COMMAND(locate, "locate", "locate [--json]",
                "print the drive root of the first device found", Locate);

}  // namespace halyard::tool
