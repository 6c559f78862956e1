#include "artwork/picture_header.h"

#include <array>

namespace halyard::artwork {

namespace {

using Span = std::span<const std::byte>;

constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

std::uint8_t At(Span bytes, std::size_t offset) {
  return static_cast<std::uint8_t>(bytes[offset]);
}

std::uint32_t Big16(Span bytes, std::size_t offset) {
  return std::uint32_t{At(bytes, offset)} << 8 | At(bytes, offset + 1);
}

std::uint32_t Big32(Span bytes, std::size_t offset) {
  return Big16(bytes, offset) << 16 | Big16(bytes, offset + 2);
}

std::uint32_t Little16(Span bytes, std::size_t offset) {
  return std::uint32_t{At(bytes, offset + 1)} << 8 | At(bytes, offset);
}

std::uint32_t Little32(Span bytes, std::size_t offset) {
  return Little16(bytes, offset + 2) << 16 | Little16(bytes, offset);
}

// Frame headers: SOF0 to SOF15, less DHT (C4), JPG (C8) and DAC (CC), which share the range.
bool IsFrameMarker(std::uint8_t marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Markers that stand alone, without a length: TEM and RST0 to RST7.
bool IsStandalone(std::uint8_t marker) {
  return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
}

std::optional<PictureHeader> JpegHeader(Span bytes) {
  std::size_t position = 2;  // after SOI
  while (position < bytes.size()) {
    if (At(bytes, position) != 0xFF) return std::nullopt;  // a segment ended where none starts
    while (position < bytes.size() && At(bytes, position) == 0xFF) ++position;  // fill bytes
    if (position >= bytes.size()) return std::nullopt;
    const std::uint8_t marker = At(bytes, position++);
    if (IsStandalone(marker)) continue;
    // The end of the picture or its first scan, with no frame header before them.
    if (marker == 0xD8 || marker == 0xD9 || marker == 0xDA || marker == 0x00) return std::nullopt;
    if (bytes.size() - position < 2) return std::nullopt;
    const std::uint32_t length = Big16(bytes, position);
    if (length < 2 || length > bytes.size() - position) return std::nullopt;
    if (IsFrameMarker(marker)) {
      // Length, sample precision, height, width, component count.
      if (length < 8) return std::nullopt;
      PictureHeader header;
      header.type = PictureType::Jpeg;
      header.height = Big16(bytes, position + 3);
      header.width = Big16(bytes, position + 5);
      // Every 8 x 8 block of the first component takes at least one bit of the first scan: a
      // file shorter than that was cut, and the decoder would make the missing blocks up from
      // zeros, at the cost of decoding a picture of the full size.
      const std::uint64_t blocks =
          std::uint64_t{(header.width + 7) / 8} * ((header.height + 7) / 8);
      header.cutShort = blocks > std::uint64_t{bytes.size()} * 8;
      return header;
    }
    position += length;
  }
  return std::nullopt;
}

std::optional<PictureHeader> PngHeader(Span bytes) {
  // Signature, then the IHDR chunk: length 13, type, width, height, bit depth.
  constexpr std::size_t kIhdr = kPngSignature.size();
  if (bytes.size() < kIhdr + 17) return std::nullopt;
  if (Big32(bytes, kIhdr) != 13 || Big32(bytes, kIhdr + 4) != 0x49484452u) return std::nullopt;
  PictureHeader header;
  header.type = PictureType::Png;
  header.width = Big32(bytes, kIhdr + 8);
  header.height = Big32(bytes, kIhdr + 12);
  header.sixteenBit = At(bytes, kIhdr + 16) == 16;
  return header;
}

std::optional<PictureHeader> BmpHeader(Span bytes) {
  // The file header (14 bytes), then the info header, opened by its own length.
  constexpr std::size_t kInfo = 14;
  if (bytes.size() < kInfo + 4) return std::nullopt;
  const std::uint32_t infoLength = Little32(bytes, kInfo);
  PictureHeader header;
  header.type = PictureType::Bmp;
  std::uint32_t bitsPerPixel = 0;
  std::uint32_t compression = 0;
  if (infoLength == 12) {  // the OS/2 core header: 16-bit sides
    if (bytes.size() < kInfo + 12) return std::nullopt;
    header.width = Little16(bytes, kInfo + 4);
    header.height = Little16(bytes, kInfo + 6);
    bitsPerPixel = Little16(bytes, kInfo + 10);
  } else {
    if (infoLength < 40 || bytes.size() < kInfo + 20) return std::nullopt;
    const auto width = static_cast<std::int32_t>(Little32(bytes, kInfo + 4));
    const auto height = static_cast<std::int32_t>(Little32(bytes, kInfo + 8));
    if (width < 0) return std::nullopt;
    header.width = static_cast<std::uint32_t>(width);
    // A negative height is a top-down picture; its magnitude is taken without negating, which
    // the lowest value would overflow.
    header.height =
        height < 0 ? 0u - static_cast<std::uint32_t>(height) : static_cast<std::uint32_t>(height);
    bitsPerPixel = Little16(bytes, kInfo + 14);
    compression = Little32(bytes, kInfo + 16);
  }
  // Uncompressed rows (plain or with bit fields) are whole 32-bit words each, from the offset
  // the file header states; compressed ones are the decoder's to refuse.
  constexpr std::uint32_t kPlain = 0;
  constexpr std::uint32_t kBitFields = 3;
  if (compression == kPlain || compression == kBitFields) {
    const std::uint64_t rowBytes = (std::uint64_t{header.width} * bitsPerPixel + 31) / 32 * 4;
    const std::uint64_t end = std::uint64_t{Little32(bytes, 10)} + rowBytes * header.height;
    header.cutShort = end > bytes.size();
  }
  return header;
}

}  // namespace

std::optional<PictureType> PictureTypeOf(std::span<const std::byte> bytes) {
  if (bytes.size() >= 3 && At(bytes, 0) == 0xFF && At(bytes, 1) == 0xD8 && At(bytes, 2) == 0xFF) {
    return PictureType::Jpeg;
  }
  if (bytes.size() >= kPngSignature.size()) {
    bool png = true;
    for (std::size_t i = 0; i < kPngSignature.size(); ++i)
      png = png && At(bytes, i) == kPngSignature[i];
    if (png) return PictureType::Png;
  }
  if (bytes.size() >= 2 && At(bytes, 0) == 'B' && At(bytes, 1) == 'M') return PictureType::Bmp;
  return std::nullopt;
}

std::optional<PictureHeader> ReadPictureHeader(std::span<const std::byte> bytes) {
  const auto type = PictureTypeOf(bytes);
  if (!type) return std::nullopt;
  std::optional<PictureHeader> header;
  switch (*type) {
    case PictureType::Jpeg:
      header = JpegHeader(bytes);
      break;
    case PictureType::Png:
      header = PngHeader(bytes);
      break;
    case PictureType::Bmp:
      header = BmpHeader(bytes);
      break;
  }
  if (!header || header->width == 0 || header->height == 0) return std::nullopt;
  return header;
}

}  // namespace halyard::artwork
