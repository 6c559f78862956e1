// The generation query over any bytes as the database of the one device it finds.
#include "Qo_Halyard.h"
#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  halyard::fuzz::Device::Instance().PutDatabase(halyard::fuzz::Input(data, size));
  const std::int32_t generation = KvGetIpodGeneration();
  if (generation < QO_GENERATION_NONE || generation > QO_GENERATION_LATER) {
    halyard::fuzz::Broken("a generation outside -1, 0 and 1");
  }
  return 0;
}
