// The SysInfo reader over any bytes as the file's content.
#include "identity_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  halyard::fuzz::CheckIdentity(halyard::device::ReadSysInfo(halyard::fuzz::Input(data, size)));
  return 0;
}
