// A picture that a media file's tags carry (an ID3v2 APIC frame, an MP4 covr item): the bytes
// of a JPEG, PNG or BMP file, kept only up to a bound so that a huge frame costs no memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "media/file_ex.h"

namespace halyard::media {

struct EmbeddedPicture {
  // The picture's bytes; empty when `size` exceeds the bound the reader was given.
  std::vector<std::byte> bytes;
  // What the tag holds of the picture, in bytes.
  std::uint64_t size = 0;
};

// The picture of an MP3's ID3v2 tag (the one at the start, else one appended before the end),
// chosen as ReadId3v2Picture chooses; nothing when neither holds one.
[[nodiscard]] std::optional<EmbeddedPicture> ReadMp3Picture(FileEx& file, std::size_t limit);
// The first picture of an MP4's covr item (moov/udta/meta/ilst); nothing without one.
[[nodiscard]] std::optional<EmbeddedPicture> ReadMp4Picture(FileEx& file, std::size_t limit);

}  // namespace halyard::media
