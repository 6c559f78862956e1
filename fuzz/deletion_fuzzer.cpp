// The deletion over any bytes as the device's database: it either rewrites the database without
// the track, keeping the old one as the backup, and deletes the media file, or changes nothing.
#include <algorithm>

#include "Qo_Halyard.h"
#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& device = halyard::fuzz::Device::Instance();
  const auto input = halyard::fuzz::Input(data, size);
  device.PutDatabase(input);
  const std::int32_t id = halyard::fuzz::TrackIdToDelete(input);
  const std::int32_t result = KvDeleteMusicEx(device.Root(), id, device.Media(), nullptr);
  auto expected = halyard::fuzz::ConsistentIds(input);
  if (expected) {
    const auto found = std::find(expected->begin(), expected->end(), id);
    if (found != expected->end()) expected->erase(found);
  }
  halyard::fuzz::CheckRewrite(input, result == QO_DELETE_OK, expected);
  if (device.Exists("iPod_Control/Music/F00/FUZZ.mp3") == (result == QO_DELETE_OK)) {
    halyard::fuzz::Broken("the media file's presence does not match the result");
  }
  return 0;
}
