#include "tag_options.h"

#include <algorithm>

#include "whole_number.h"

namespace halyard::tool {
namespace {

struct TextOption {
  const char* name;
  QoChar (MediaTags::*field)[256];
  std::uint32_t bit;
};
constexpr TextOption kTextOptions[] = {
    {"--title", &MediaTags::title, QO_FIELD_TITLE},
    {"--artist", &MediaTags::artist, QO_FIELD_ARTIST},
    {"--album-artist", &MediaTags::albumArtist, QO_FIELD_ALBUM_ARTIST},
    {"--album", &MediaTags::album, QO_FIELD_ALBUM},
    {"--genre", &MediaTags::genre, QO_FIELD_GENRE},
    {"--composer", &MediaTags::composer, QO_FIELD_COMPOSER},
    {"--comment", &MediaTags::comment, QO_FIELD_COMMENT},
};
// Each number field of MediaTags, held to what the track record keeps of it: the tempo has 16
// bits there, the others 32 of which the record's signed field reaches half.
struct NumberOption {
  const char* name;
  int32_t MediaTags::*field;
  WholeRange range;
  std::uint32_t bit;
};
constexpr NumberOption kNumberOptions[] = {
    {"--year", &MediaTags::year, kCountRange, QO_FIELD_YEAR},
    {"--track", &MediaTags::trackNumber, kCountRange, QO_FIELD_TRACK},
    {"--tracks", &MediaTags::trackCount, kCountRange, QO_FIELD_TRACK},
    {"--disc", &MediaTags::discNumber, kCountRange, QO_FIELD_DISC},
    {"--discs", &MediaTags::discCount, kCountRange, QO_FIELD_DISC},
    {"--bpm", &MediaTags::bpm, {0, 0xFFFF}, QO_FIELD_BPM},
};

}  // namespace

int TakeTagOptions(Args& args, TagOptions& options) {
  for (const TextOption& option : kTextOptions) {
    if (!args.HasOption(option.name)) continue;
    options.texts.emplace_back(option.field, ToQo(args.Option(option.name)));
    options.fields |= option.bit;
  }
  for (const NumberOption& option : kNumberOptions) {
    if (!args.HasOption(option.name)) continue;
    const auto number = ParseWhole(args.Option(option.name), option.range);
    if (!number) return UsageError(RangeText(option.name, option.range));
    options.numbers.emplace_back(option.field, static_cast<int32_t>(*number));
    options.fields |= option.bit;
  }
  return 0;
}

void ApplyTagOptions(const TagOptions& options, MediaTags& tags) {
  for (const auto& [field, text] : options.texts) CopyText(tags.*field, text);
  for (const auto& [field, number] : options.numbers) tags.*field = number;
}

void CopyText(QoChar (&field)[256], const std::basic_string<QoChar>& text) {
  std::size_t length = std::min<std::size_t>(text.size(), 255);
  // Cut between characters: never after the first half of a surrogate pair.
  if (length < text.size() && length > 0 && text[length - 1] >= 0xD800 &&
      text[length - 1] <= 0xDBFF) {
    --length;
  }
  for (std::size_t i = 0; i < 256; ++i) field[i] = i < length ? text[i] : 0;
}

}  // namespace halyard::tool
