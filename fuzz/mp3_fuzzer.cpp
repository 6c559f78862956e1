// The MP3 parser over any bytes, as a file named .mp3 on the computer.
#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  halyard::fuzz::InspectMedia("input.mp3", halyard::fuzz::Input(data, size));
  return 0;
}
