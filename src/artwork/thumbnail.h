// A cover-art thumbnail: a picture scaled into one of the device's formats, centred on the
// format's background colour, packed as the device's 16-bit pixels, one fixed-size slot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "artwork/picture.h"
#include "artwork/picture_scaling.h"

namespace halyard::artwork {

// 5 bits red, 6 green, 5 blue in one 16-bit value, red highest; stored low byte first on every
// click-wheel model, high byte first on the phones that show cover art.
enum class PixelPacking : std::uint8_t { Rgb565LittleEndian, Rgb565BigEndian };

struct ThumbnailFormat {
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  PixelPacking packing = PixelPacking::Rgb565LittleEndian;
  // Each row's bytes are rounded up to a multiple of this (0 or 1: rows are width x 2 bytes).
  std::uint32_t rowAlignment = 0;
  Rgb background;  // the margins' colour
};

struct Thumbnail {
  std::vector<std::byte> pixels;  // rowBytes x the format's height: the whole slot
  std::uint32_t rowBytes = 0;
  // Where the scaled picture lies in the slot: its size, and the margins to its left and above
  // it (half of what the slot leaves, rounded down). The ArtworkDB states the size with the
  // margin added, width + left and height + top, beside the margins themselves.
  std::uint16_t imageWidth = 0;
  std::uint16_t imageHeight = 0;
  std::uint16_t left = 0;
  std::uint16_t top = 0;
};

// The 16-bit value of `colour`: each component scaled to its bits and rounded to the nearest.
[[nodiscard]] std::uint16_t PackRgb565(Rgb colour);

// The bytes of one row of the format, alignment included; 0 for a format of no width.
[[nodiscard]] std::uint32_t RowBytes(const ThumbnailFormat& format);

// `picture` scaled by area averaging to fit the format with its aspect kept, centred on the
// background, every pixel of the slot (the margins and any alignment bytes at a row's end
// included) in the background colour where the picture is not. An empty slot for a format of
// no width or height.
[[nodiscard]] Thumbnail RenderThumbnail(const Picture& picture, const ThumbnailFormat& format);

}  // namespace halyard::artwork
