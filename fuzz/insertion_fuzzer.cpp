// The add operation over any bytes as the device's database: it either rewrites the database
// with the new track as last, keeping the old one as the backup and the copy in F23, or changes
// nothing and leaves no copy.
#include <memory>

#include "Qo_Halyard.h"
#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& device = halyard::fuzz::Device::Instance();
  const auto input = halyard::fuzz::Input(data, size);
  device.PutDatabase(input);
  const auto entry = std::make_unique<TrackEntry>();
  const std::int32_t result = KvWriteMusicEx(device.Source(), u"Song", 180000, device.Root(),
                                             entry.get(), nullptr, nullptr);
  auto expected = halyard::fuzz::ConsistentIds(input);
  if (expected) expected->push_back(entry->trackId);
  halyard::fuzz::CheckRewrite(input, result == QO_WRITE_OK, expected);
  if (device.CopiesInMusicFolder() != (result == QO_WRITE_OK ? 1u : 0u)) {
    halyard::fuzz::Broken("the copy in F23 does not match the result");
  }
  return 0;
}
