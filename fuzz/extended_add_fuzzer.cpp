// KvAddTrack over any bytes as the device's database: it either adds the track to a database
// that the model reads (the old one kept as the backup, the copy in the emptiest music folder),
// or refuses and changes nothing, leaving no copy.
#include <memory>
#include <vector>

#include "Qo_Halyard.h"
#include "harness.h"
#include "itdb/database_model.h"

namespace {

// A short MPEG-1 Layer III stream (128 kbit/s, 44.1 kHz): what the add inspects before it reads
// the database.
std::vector<std::byte> Mp3Source() {
  constexpr std::size_t kFrameBytes = 417;
  constexpr int kFrames = 12;
  std::vector<std::byte> bytes(kFrameBytes * kFrames, std::byte{0});
  for (int i = 0; i < kFrames; ++i) {
    std::byte* frame = bytes.data() + kFrameBytes * static_cast<std::size_t>(i);
    frame[0] = std::byte{0xFF};
    frame[1] = std::byte{0xFB};
    frame[2] = std::byte{0x90};
    frame[3] = std::byte{0x64};
  }
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& device = halyard::fuzz::Device::Instance();
  static const std::u16string source = device.PutFile("song.mp3", Mp3Source());
  const auto input = halyard::fuzz::Input(data, size);
  device.PutDatabase(input);
  auto added = std::make_unique<TrackDetails>();
  added->structSize = sizeof(TrackDetails);
  const std::int32_t result =
      KvAddTrack(source.c_str(), nullptr, device.Root(), added.get(), nullptr, nullptr);
  const bool readable = halyard::itdb::model::ParseDatabase(input).has_value();
  if (result == QO_RESULT_OK && !readable) halyard::fuzz::Broken("added to a damaged database");
  if (!readable && result != QO_RESULT_DAMAGED && result != QO_RESULT_NOT_READ) {
    halyard::fuzz::Broken("a damaged database not refused as damaged");
  }
  auto expected = halyard::fuzz::ModelIds(input);
  if (expected) expected->push_back(added->trackId);
  halyard::fuzz::CheckModelRewrite(input, result == QO_RESULT_OK, expected);
  if (device.CopiesInMusicFolder() != (result == QO_RESULT_OK ? 1u : 0u)) {
    halyard::fuzz::Broken("the copy in F23 does not match the result");
  }
  return 0;
}
