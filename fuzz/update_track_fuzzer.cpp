// KvUpdateTrack over any bytes as the device's database, the fields, texts and rating taken from
// the input's last bytes: it either corrects the track in a database the model reads (every
// track still there in its place, the old database kept as the backup) or refuses and changes
// nothing.
#include <algorithm>

#include "Qo_Halyard.h"
#include "harness.h"
#include "itdb/database_model.h"

namespace {

constexpr std::uint32_t kEveryField = 0x1FFFF;

std::uint8_t FromEnd(halyard::fuzz::Bytes input, std::size_t back) {
  return back < input.size() ? std::to_integer<std::uint8_t>(input[input.size() - 1 - back]) : 0;
}

void SetText(QoChar (&field)[256], const char* text) {
  std::size_t i = 0;
  for (; text[i] != 0 && i < 255; ++i) field[i] = static_cast<QoChar>(text[i]);
  field[i] = 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& device = halyard::fuzz::Device::Instance();
  const auto input = halyard::fuzz::Input(data, size);
  device.PutDatabase(input);
  const std::int32_t trackId = halyard::fuzz::TrackIdToDelete(input);

  // Texts made empty as well as new ones, so that string records go as well as come.
  const std::uint8_t choice = FromEnd(input, 0);
  MediaTags tags{};
  tags.structSize = sizeof tags;
  const char* text = (choice & 1) != 0 ? "" : "Fuzzed Text";
  for (QoChar(*field)[256] :
       {&tags.title, &tags.artist, &tags.albumArtist, &tags.album, &tags.genre, &tags.composer,
        &tags.comment, &tags.sortTitle, &tags.sortArtist, &tags.sortAlbum}) {
    SetText(*field, text);
  }
  tags.year = tags.trackNumber = tags.trackCount = tags.discNumber = tags.discCount = choice;
  tags.bpm = FromEnd(input, 1) * 300;
  tags.compilation = (choice & 2u) != 0 ? 1u : 0u;
  tags.mediaKind = FromEnd(input, 1);
  std::uint32_t fields =
      (choice | std::uint32_t{FromEnd(input, 1)} << 8 | std::uint32_t{FromEnd(input, 2)} << 16) &
      kEveryField;
  if (fields == 0) fields = QO_FIELD_TITLE;
  const std::int32_t rating = FromEnd(input, 3) % 101;

  TrackDetails updated{};
  updated.structSize = sizeof updated;
  const std::int32_t result =
      KvUpdateTrack(device.Root(), trackId, &tags, fields, rating, &updated, nullptr);
  const bool readable = halyard::itdb::model::ParseDatabase(input).has_value();
  if (result == QO_RESULT_OK && !readable) halyard::fuzz::Broken("updated a damaged database");
  if (result != QO_RESULT_OK && updated.trackId != 0) {
    halyard::fuzz::Broken("a refused update filled its record");
  }
  if (result == QO_RESULT_OK && updated.trackId != trackId) {
    halyard::fuzz::Broken("the record is not the updated track's");
  }
  const auto expected = halyard::fuzz::ModelIds(input);
  // A database that reads but is refused (a signature) says nothing about the track.
  if (expected && (result == QO_RESULT_OK || result == QO_RESULT_NO_SUCH_TRACK)) {
    const bool there = std::find(expected->begin(), expected->end(), trackId) != expected->end();
    if (there != (result == QO_RESULT_OK)) {
      halyard::fuzz::Broken("the result does not say whether the track was there");
    }
  }
  halyard::fuzz::CheckModelRewrite(input, result == QO_RESULT_OK, expected);
  return 0;
}
