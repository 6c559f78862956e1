#include "tags_text.h"

#include <cstdio>
#include <string_view>
#include <utility>
#include <vector>

#include "command.h"
#include "json_text.h"

namespace halyard::tool {

namespace {

struct Text {
  const char* label;  // padded for the text form
  const char* key;    // the record's field name, for JSON
  std::string value;
};

std::vector<Text> Texts(const MediaTags& tags) {
  return {
      {"title", "title", FromQo(tags.title)},
      {"artist", "artist", FromQo(tags.artist)},
      {"album artist", "albumArtist", FromQo(tags.albumArtist)},
      {"album", "album", FromQo(tags.album)},
      {"genre", "genre", FromQo(tags.genre)},
      {"composer", "composer", FromQo(tags.composer)},
      {"comment", "comment", FromQo(tags.comment)},
      {"sort title", "sortTitle", FromQo(tags.sortTitle)},
      {"sort artist", "sortArtist", FromQo(tags.sortArtist)},
      {"sort album", "sortAlbum", FromQo(tags.sortAlbum)},
  };
}

// "3", "3 of 12", "of 12"; empty when neither is stated.
std::string NumberOf(std::int32_t number, std::int32_t count) {
  std::string text = number != 0 ? std::to_string(number) : "";
  if (count != 0) text += (text.empty() ? "of " : " of ") + std::to_string(count);
  return text;
}

}  // namespace

std::string MediaKindText(std::uint32_t kind) {
  static constexpr std::pair<std::uint32_t, const char*> kNames[] = {
      {QO_MEDIA_KIND_MUSIC, "music"},
      {QO_MEDIA_KIND_MOVIE, "movie"},
      {QO_MEDIA_KIND_PODCAST, "podcast"},
      {QO_MEDIA_KIND_AUDIOBOOK, "audiobook"},
      {QO_MEDIA_KIND_MUSIC_VIDEO, "music video"},
      {QO_MEDIA_KIND_TV_SHOW, "TV show"},
  };
  std::string text;
  for (const auto& [bit, name] : kNames) {
    if ((kind & bit) == 0) continue;
    if (!text.empty()) text += ", ";
    text += name;
  }
  return text.empty() ? "none" : text;
}

void PrintTagsText(const MediaTags& tags, const char* indent) {
  std::printf("%sexact duration   %u ms", indent, tags.durationMs);
  if (tags.encoderDelay != 0 || tags.encoderPadding != 0) {
    std::printf(" (encoder delay %u, padding %u samples)", tags.encoderDelay, tags.encoderPadding);
  }
  std::printf("\n%smedia kind       %s\n", indent, MediaKindText(tags.mediaKind).c_str());
  for (const auto& text : Texts(tags)) {
    if (!text.value.empty()) std::printf("%s%-16s %s\n", indent, text.label, text.value.c_str());
  }
  if (tags.year != 0) std::printf("%syear             %d\n", indent, tags.year);
  const std::string track = NumberOf(tags.trackNumber, tags.trackCount);
  if (!track.empty()) std::printf("%strack            %s\n", indent, track.c_str());
  const std::string disc = NumberOf(tags.discNumber, tags.discCount);
  if (!disc.empty()) std::printf("%sdisc             %s\n", indent, disc.c_str());
  if (tags.bpm != 0) std::printf("%sbpm              %d\n", indent, tags.bpm);
  if (tags.compilation != 0) std::printf("%scompilation      yes\n", indent);
}

std::string TagsJson(const MediaTags& tags) {
  char numbers[512];
  std::snprintf(numbers, sizeof numbers,
                "{\"mediaKind\": %u, \"durationMs\": %u, \"encoderDelay\": %u, "
                "\"encoderPadding\": %u, \"year\": %d, \"trackNumber\": %d, \"trackCount\": %d, "
                "\"discNumber\": %d, \"discCount\": %d, \"bpm\": %d, \"compilation\": %u",
                tags.mediaKind, tags.durationMs, tags.encoderDelay, tags.encoderPadding, tags.year,
                tags.trackNumber, tags.trackCount, tags.discNumber, tags.discCount, tags.bpm,
                tags.compilation);
  std::string json = numbers;
  for (const auto& text : Texts(tags)) {
    json += ", \"" + std::string(text.key) + "\": " + JsonString(text.value);
  }
  return json + "}";
}

}  // namespace halyard::tool
