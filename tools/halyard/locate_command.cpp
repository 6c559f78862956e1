// halyard locate: which drive holds the device.
#include <cstdio>

#include "command.h"
#include "device/device.h"

namespace halyard::tool {
namespace {

int Locate(Args&) {
  DriveRoot root;
  if (!device::LocateDevice(root))
    return Fail("no device found (result 4: no removable drive holds iPod_Control\\iTunes)");
  std::printf("%s\n", FromQo(reinterpret_cast<const QoChar*>(root.c_str())).c_str());
  return 0;
}

}  // namespace

HALYARD_COMMAND(locate, "locate", "locate", "print the drive root of the first device found",
                Locate);

}  // namespace halyard::tool
