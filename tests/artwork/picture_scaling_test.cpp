// Area averaging: every scaled pixel checked against the exact mean of the source area it
// covers, worked out by hand for small pictures, and the fitted sizes that keep the aspect.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "artwork/picture_scaling.h"
#include "support/picture_files.h"

namespace halyard::test::artwork {
namespace {

using halyard::artwork::FitInside;
using halyard::artwork::Rgb;
using halyard::artwork::ScalePicture;

// A grey picture of the given rows.
Picture Grey(const std::vector<std::vector<std::uint8_t>>& rows) {
  Picture picture;
  picture.height = static_cast<std::uint32_t>(rows.size());
  picture.width = static_cast<std::uint32_t>(rows[0].size());
  picture.channels = 1;
  for (const auto& row : rows)
    picture.samples.insert(picture.samples.end(), row.begin(), row.end());
  return picture;
}

std::vector<std::uint8_t> Reds(const std::vector<Rgb>& pixels) {
  std::vector<std::uint8_t> reds;
  for (const Rgb& pixel : pixels) reds.push_back(pixel.red);
  return reds;
}

TEST(PictureScaling, EachPixelIsTheMeanOfTheAreaItCovers) {
  struct Case {
    const char* name;
    Picture source;
    std::uint32_t width;
    std::uint32_t height;
    std::vector<std::uint8_t> want;  // row by row; grey, so red = green = blue
  };
  const Case cases[] = {
      // Halving: each pixel the mean of a 2 x 2 block, (10 + 20 + 50 + 61) / 4 = 35.25.
      {"4 x 2 to 2 x 1", Grey({{10, 20, 30, 40}, {50, 61, 70, 80}}), 2, 1, {35, 55}},
      // Three into two: each target covers 1.5 source pixels, the middle one half in each:
      // (0 + 0.5 x 90) / 1.5 = 30 and (0.5 x 90 + 255) / 1.5 = 200.
      {"3 x 1 to 2 x 1", Grey({{0, 90, 255}}), 2, 1, {30, 200}},
      // Five into three: target 0 covers source 0 and two thirds of 1: (30 + 2/3 x 60) / (5/3).
      {"5 x 1 to 3 x 1", Grey({{30, 60, 90, 120, 150}}), 3, 1, {42, 90, 138}},
      // Upscaling 2 into 3: the middle pixel covers half of each neighbour.
      {"2 x 1 to 3 x 1", Grey({{0, 255}}), 3, 1, {0, 128, 255}},
      {"1 x 1 to 4 x 3", Grey({{77}}), 4, 3, std::vector<std::uint8_t>(12, 77)},
      {"2 x 2 to 1 x 1", Grey({{0, 1}, {1, 1}}), 1, 1, {1}},  // 0.75 rounds up
      {"2 x 2 to 1 x 1, below a half", Grey({{0, 0}, {0, 1}}), 1, 1, {0}},
      // Not square: 4 x 1 into 1 x 2 is each target pixel the mean of the whole row.
      {"4 x 1 to 1 x 2", Grey({{0, 100, 200, 100}}), 1, 2, {100, 100}},
      // The same down a column: (0 + 0.5 x 30) / 1.5 = 10 and (0.5 x 30 + 90) / 1.5 = 70.
      {"1 x 3 to 1 x 2", Grey({{0}, {30}, {90}}), 1, 2, {10, 70}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto scaled = ScalePicture(c.source, c.width, c.height, Rgb{1, 2, 3});
    ASSERT_EQ(scaled.size(), std::size_t{c.width} * c.height);
    EXPECT_EQ(Reds(scaled), c.want);
    for (const Rgb& pixel : scaled) {
      EXPECT_EQ(pixel.green, pixel.red);
      EXPECT_EQ(pixel.blue, pixel.red);
    }
  }
}

std::vector<Rgb> One(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return {Rgb{red, green, blue}};
}

TEST(PictureScaling, ColourChannelsAndAlphaAverageApart) {
  // Colour: each channel its own mean.
  Picture colour;
  colour.width = 2;
  colour.height = 1;
  colour.channels = 3;
  colour.samples = {255, 0, 10, 0, 255, 20};
  EXPECT_EQ(ScalePicture(colour, 1, 1, {}), One(128, 128, 15));

  // Transparency shows the background: a fully transparent red pixel and an opaque blue one
  // over white average to half white, half blue.
  Picture alpha;
  alpha.width = 2;
  alpha.height = 1;
  alpha.channels = 4;
  alpha.samples = {255, 0, 0, 0, 0, 0, 255, 255};
  EXPECT_EQ(ScalePicture(alpha, 1, 1, Rgb{255, 255, 255}), One(128, 128, 255));
  EXPECT_EQ(ScalePicture(alpha, 2, 1, Rgb{0, 255, 0}),
            (std::vector<Rgb>{Rgb{0, 255, 0}, Rgb{0, 0, 255}}));
  // Half-transparent grey: 200 at alpha 128 over 0 is 200 x 128 / 255.
  const Picture greyAlpha = SolidPicture(3, 3, {200, 128});
  EXPECT_EQ(ScalePicture(greyAlpha, 1, 1, Rgb{}), One(100, 100, 100));
}

TEST(PictureScaling, FitsInsideTheBoxKeepingTheAspect) {
  struct Case {
    std::uint32_t width, height, boxWidth, boxHeight, wantWidth, wantHeight;
  };
  const Case cases[] = {
      {1000, 1000, 320, 320, 320, 320}, {1, 1, 56, 56, 56, 56},          // down, up
      {400, 300, 100, 100, 100, 75},    {300, 400, 100, 100, 75, 100},   // wide, tall
      {1000, 10, 200, 200, 200, 2},     {8192, 1, 56, 56, 56, 1},        // a sliver stays 1
      {3, 2, 100, 100, 100, 67},                                         // 66.67 rounds to nearest
      {640, 480, 240, 240, 240, 180},   {100, 100, 240, 120, 120, 120},  // box not square
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.width << " x " << c.height << " in " << c.boxWidth << " x " << c.boxHeight);
    const auto fitted = FitInside(c.width, c.height, c.boxWidth, c.boxHeight);
    EXPECT_EQ(fitted.width, c.wantWidth);
    EXPECT_EQ(fitted.height, c.wantHeight);
  }
}

}  // namespace
}  // namespace halyard::test::artwork
