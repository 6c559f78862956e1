// The kind and size of an encoded picture, read from its first bytes alone: what the bounds on
// pictures are checked against before any pixel is decoded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace halyard::artwork {

enum class PictureType : std::uint8_t { Jpeg, Png, Bmp };

// The type that the signature at the start of `bytes` names; nothing for any other data.
[[nodiscard]] std::optional<PictureType> PictureTypeOf(std::span<const std::byte> bytes);

struct PictureHeader {
  PictureType type = PictureType::Jpeg;
  std::uint32_t width = 0;
  std::uint32_t height = 0;  // of a bottom-up BMP too, whose header states it negative
  bool sixteenBit = false;   // a PNG of 16-bit samples, which take twice the memory to decode
  // An uncompressed BMP whose data ends before its last row, or a JPEG too short to hold a bit
  // for each of its blocks: the decoder would read the missing part as black rather than fail.
  bool cutShort = false;
};

// The header of the picture in `bytes`: a JPEG's frame header (the first SOF marker, found by
// stepping over the segments before it), a PNG's IHDR chunk, a BMP's info header. Nothing when
// the signature is not one of theirs, the header is cut short or malformed, or it states a side
// of 0.
[[nodiscard]] std::optional<PictureHeader> ReadPictureHeader(std::span<const std::byte> bytes);

}  // namespace halyard::artwork
