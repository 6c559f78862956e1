// The listing over any bytes as the device's database: counting, then listing into records
// allocated to the count (at most 64), so that a write past the last one is caught.
#include <algorithm>
#include <memory>

#include "Qo_Halyard.h"
#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& device = halyard::fuzz::Device::Instance();
  device.PutDatabase(halyard::fuzz::Input(data, size));
  const std::int32_t count = KvGetMusicInfoEx(device.Root(), nullptr, -1, nullptr);
  const std::int32_t room = std::clamp(count, 1, 64);
  const auto entries = std::make_unique<TrackEntry[]>(static_cast<std::size_t>(room));
  const auto space = std::make_unique<DeviceSpace>();
  const std::int32_t listed = KvGetMusicInfoEx(device.Root(), entries.get(), room, space.get());
  halyard::fuzz::CheckEntries(listed, room, entries.get());
  return 0;
}
