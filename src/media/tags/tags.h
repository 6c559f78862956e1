// What a media file's tags say, as the tag readers collect it before it becomes a MediaTags
// record: texts already cut to what a record field holds, numbers only where the file states
// them, so that one tag can fill in what another lacks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace halyard::media {

// Units a text of the record holds before its terminator.
inline constexpr std::size_t kTagTextUnits = 255;

struct Tags {
  std::u16string title;
  std::u16string artist;
  std::u16string albumArtist;
  std::u16string album;
  std::u16string genre;
  std::u16string composer;
  std::u16string comment;
  std::u16string sortTitle;
  std::u16string sortArtist;
  std::u16string sortAlbum;
  std::optional<std::int32_t> year;
  std::optional<std::int32_t> trackNumber;
  std::optional<std::int32_t> trackCount;
  std::optional<std::int32_t> discNumber;
  std::optional<std::int32_t> discCount;
  std::optional<std::int32_t> bpm;
  std::optional<std::uint32_t> compilation;  // 0 or 1
  std::optional<std::uint32_t> mediaType;    // the MP4 stik item
  // Samples the encoder added before and after the audio, as the file states them.
  std::optional<std::uint32_t> encoderDelay;
  std::optional<std::uint32_t> encoderPadding;
};

// Gives each field of `tags` that is still empty or unstated the value of `fallback`.
void FillMissing(Tags& tags, const Tags& fallback);

}  // namespace halyard::media
