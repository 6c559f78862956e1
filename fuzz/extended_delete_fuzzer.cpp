// KvDeleteTrack over any bytes as the device's database: it either removes the track from a
// database the model reads (the old one kept as the backup) or refuses and changes nothing.
#include <algorithm>

#include "Qo_Halyard.h"
#include "harness.h"
#include "itdb/database_model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& device = halyard::fuzz::Device::Instance();
  const auto input = halyard::fuzz::Input(data, size);
  device.PutDatabase(input);
  const std::int32_t trackId = halyard::fuzz::TrackIdToDelete(input);
  const std::int32_t result = KvDeleteTrack(device.Root(), trackId, nullptr);
  const bool readable = halyard::itdb::model::ParseDatabase(input).has_value();
  if (result == QO_RESULT_OK && !readable) halyard::fuzz::Broken("deleted from a damaged database");
  auto expected = halyard::fuzz::ModelIds(input);
  if (expected) {
    const auto found = std::find(expected->begin(), expected->end(), trackId);
    // A database that reads but is refused (a signature it does not write, or one whose key is
    // not found) says nothing about the track.
    if (result != QO_RESULT_UNSUPPORTED && result != QO_RESULT_KEY_UNKNOWN &&
        (found == expected->end()) != (result == QO_RESULT_NO_SUCH_TRACK)) {
      halyard::fuzz::Broken("the result does not say whether the track was there");
    }
    if (found != expected->end()) expected->erase(found);
  }
  halyard::fuzz::CheckModelRewrite(input, result == QO_RESULT_OK, expected);
  return 0;
}
