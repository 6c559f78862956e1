/*
 * Slices a fixed 128-byte block by offset, decoding each text through one helper and taking the
 * track and genre from single raw bytes.
 */
#include "media/tags/id3v1.h"

#include "media/tags/id3_genres.h"
#include "media/tags/tag_text.h"

namespace halyard::media {

namespace {

// Field offsets and lengths within the block.
constexpr std::size_t kTitle = 3;
constexpr std::size_t kArtist = 33;
constexpr std::size_t kAlbum = 63;
constexpr std::size_t kYear = 93;
constexpr std::size_t kComment = 97;
// The fields adjoin: the comment's 97 + 30 gives 127, the block's last byte.
constexpr std::size_t kGenre = 127;
constexpr std::size_t kTextLength = 30;
constexpr std::size_t kYearLength = 4;

std::u16string Field(std::span<const std::byte> block, std::size_t offset, std::size_t length) {
  std::u16string text = DecodeText(TextEncoding::Latin1, block.subspan(offset, length));
  while (!text.empty() && text.back() == u' ') text.pop_back();
  return text;
}

}  // namespace

bool ReadId3v1(std::span<const std::byte, kId3v1Size> block, Tags& tags) {
  // Checked before any write, so a block without the marker leaves `tags` untouched.
  if (block[0] != std::byte{'T'} || block[1] != std::byte{'A'} || block[2] != std::byte{'G'}) {
    return false;
  }
  tags.title = Field(block, kTitle, kTextLength);
  tags.artist = Field(block, kArtist, kTextLength);
  tags.album = Field(block, kAlbum, kTextLength);
  const auto year = LeadingNumber(Field(block, kYear, kYearLength));
  // A year of "0000" or without a number stays unset.
  if (year && *year > 0) tags.year = year;
  const bool hasTrack =
      block[kComment + 28] == std::byte{0} && block[kComment + 29] != std::byte{0};
  // Bytes 125 and 126 holding 0 and 7 give track 7 and a comment cut to 28 bytes, which keeps the
  // track byte out of the text.
  tags.comment = Field(block, kComment, hasTrack ? 28 : kTextLength);
  if (hasTrack) tags.trackNumber = static_cast<std::int32_t>(block[kComment + 29]);
  tags.genre = std::u16string(Id3GenreName(static_cast<std::uint32_t>(block[kGenre])));
  return true;
}

}  // namespace halyard::media
