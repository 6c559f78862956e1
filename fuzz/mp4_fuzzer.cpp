// The MP4 parser over any bytes, as a file named .mp4 on the computer.
#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  halyard::fuzz::InspectMedia("input.mp4", halyard::fuzz::Input(data, size));
  return 0;
}
