#include "artwork/thumbnail.h"

namespace halyard::artwork {

namespace {

std::uint16_t Scaled(std::uint8_t value, std::uint32_t top) {
  return static_cast<std::uint16_t>((value * top + 127) / 255);
}

void Store(std::byte* at, std::uint16_t value, PixelPacking packing) {
  const auto low = static_cast<std::byte>(value & 0xFFu);
  const auto high = static_cast<std::byte>(value >> 8);
  at[0] = packing == PixelPacking::Rgb565LittleEndian ? low : high;
  at[1] = packing == PixelPacking::Rgb565LittleEndian ? high : low;
}

}  // namespace

std::uint16_t PackRgb565(Rgb colour) {
  return static_cast<std::uint16_t>(Scaled(colour.red, 31) << 11 | Scaled(colour.green, 63) << 5 |
                                    Scaled(colour.blue, 31));
}

std::uint32_t RowBytes(const ThumbnailFormat& format) {
  const std::uint32_t plain = std::uint32_t{format.width} * 2;
  if (format.rowAlignment <= 1) return plain;
  return (plain + format.rowAlignment - 1) / format.rowAlignment * format.rowAlignment;
}

Thumbnail RenderThumbnail(const Picture& picture, const ThumbnailFormat& format) {
  Thumbnail thumbnail;
  if (format.width == 0 || format.height == 0) return thumbnail;
  thumbnail.rowBytes = RowBytes(format);
  const FittedSize fitted = FitInside(picture.width, picture.height, format.width, format.height);
  if (fitted.width == 0) return thumbnail;
  thumbnail.imageWidth = static_cast<std::uint16_t>(fitted.width);
  thumbnail.imageHeight = static_cast<std::uint16_t>(fitted.height);
  thumbnail.left = static_cast<std::uint16_t>((format.width - fitted.width) / 2);
  thumbnail.top = static_cast<std::uint16_t>((format.height - fitted.height) / 2);

  const std::vector<Rgb> scaled =
      ScalePicture(picture, fitted.width, fitted.height, format.background);
  thumbnail.pixels.resize(std::size_t{thumbnail.rowBytes} * format.height);
  const std::uint16_t background = PackRgb565(format.background);
  for (std::uint32_t y = 0; y < format.height; ++y) {
    std::byte* row = thumbnail.pixels.data() + std::size_t{y} * thumbnail.rowBytes;
    // Whole pixels of the background to the row's end, alignment included; a last odd byte of
    // alignment stays 0.
    for (std::uint32_t x = 0; x + 2 <= thumbnail.rowBytes; x += 2) {
      Store(row + x, background, format.packing);
    }
    if (y < thumbnail.top || y >= thumbnail.top + fitted.height) continue;
    const Rgb* source = scaled.data() + std::size_t{y - thumbnail.top} * fitted.width;
    for (std::uint32_t x = 0; x < fitted.width; ++x) {
      Store(row + std::size_t{thumbnail.left + x} * 2, PackRgb565(source[x]), format.packing);
    }
  }
  return thumbnail;
}

}  // namespace halyard::artwork
