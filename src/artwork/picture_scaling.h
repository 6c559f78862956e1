// Scaling a picture to fit a box by area averaging: each pixel of the result is the mean of the
// source area it covers, a source pixel that it covers in part weighted by the part covered.
#pragma once

#include <cstdint>
#include <vector>

#include "artwork/picture.h"

namespace halyard::artwork {

struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The size of `width` x `height` scaled to fit inside `boxWidth` x `boxHeight` with its aspect
// ratio kept: one side fills the box, the other is rounded to the nearest pixel, at least 1.
struct FittedSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};
[[nodiscard]] FittedSize FitInside(std::uint32_t width, std::uint32_t height,
                                   std::uint32_t boxWidth, std::uint32_t boxHeight);

// `picture` (at least 1 x 1) scaled to exactly `width` x `height` (each at least 1), as
// red-green-blue rows top to bottom. Transparent parts are laid over `background` first, so a
// pixel is the mean of the source pixels as they would show on it. Every mean is exact, rounded
// to the nearest value.
[[nodiscard]] std::vector<Rgb> ScalePicture(const Picture& picture, std::uint32_t width,
                                            std::uint32_t height, Rgb background);

}  // namespace halyard::artwork
