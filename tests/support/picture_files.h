// Pictures written byte by byte for the tests: BMP and PNG files of exactly the samples given
// (the PNG's data in stored deflate blocks, so no compressor is needed), and a PNG whose data
// inflates far beyond what its header states.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "artwork/picture.h"

namespace halyard::test {

using PictureBytes = std::vector<std::byte>;
using halyard::artwork::Picture;

// A picture of `width` x `height` pixels of `channels` samples, every pixel `pixel`.
Picture SolidPicture(std::uint32_t width, std::uint32_t height,
                     const std::vector<std::uint8_t>& pixel);

// A picture of `width` x `height` whose samples follow a pattern no two neighbours share.
Picture PatternPicture(std::uint32_t width, std::uint32_t height, std::uint32_t channels);

// A BMP of a 3- or 4-channel picture: 24 or 32 bits a pixel, rows padded to 4 bytes, bottom-up
// unless `topDown`.
PictureBytes EncodeBmp(const Picture& picture, bool topDown = false);

// A PNG of the picture's channels (grey, grey and alpha, RGB, RGBA), 8 bits a sample.
PictureBytes EncodePng(const Picture& picture);

// A PNG whose header states `width` x `height` with nothing but its header changed.
PictureBytes WithPngSize(PictureBytes png, std::uint32_t width, std::uint32_t height);

// A 1 x 1 grey PNG whose data inflates to `inflated` bytes of zeros.
PictureBytes InflatingPng(std::size_t inflated);

// A JPEG's opening up to its frame header stating `width` x `height`, and nothing after it.
PictureBytes JpegHeaderOnly(std::uint16_t width, std::uint16_t height);

}  // namespace halyard::test
