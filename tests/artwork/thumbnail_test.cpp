// Thumbnails as the device's slots hold them: a solid picture gives its colour's RGB565 value in
// every pixel, in the byte order of the format; pictures of another aspect sit centred on the
// background; rows keep the alignment the format asks for.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "artwork/picture_decoder.h"
#include "artwork/thumbnail.h"
#include "support/picture_files.h"

namespace halyard::test::artwork {
namespace {

using halyard::artwork::PackRgb565;
using halyard::artwork::PixelPacking;
using halyard::artwork::RenderThumbnail;
using halyard::artwork::Rgb;
using halyard::artwork::Thumbnail;
using halyard::artwork::ThumbnailFormat;

std::uint16_t PixelAt(const Thumbnail& thumbnail, std::uint32_t x, std::uint32_t y,
                      PixelPacking packing) {
  const std::size_t at = std::size_t{y} * thumbnail.rowBytes + std::size_t{x} * 2;
  const auto first = static_cast<std::uint16_t>(thumbnail.pixels[at]);
  const auto second = static_cast<std::uint16_t>(thumbnail.pixels[at + 1]);
  return packing == PixelPacking::Rgb565LittleEndian
             ? static_cast<std::uint16_t>(second << 8 | first)
             : static_cast<std::uint16_t>(first << 8 | second);
}

TEST(Thumbnail, PacksEachColourToTheNearestRgb565Value) {
  struct Case {
    Rgb colour;
    std::uint16_t want;
  };
  const Case cases[] = {
      {{0, 0, 0}, 0x0000},
      {{255, 255, 255}, 0xFFFF},
      {{255, 0, 0}, 0xF800},
      {{0, 255, 0}, 0x07E0},
      {{0, 0, 255}, 0x001F},
      {{128, 128, 128}, 0x8410},
      // A step of red or blue is 255 / 31 = 8.2, of green 255 / 63 = 4.05: 4 is under half a
      // step of red, nearly a whole one of green; 250 is 30.4 steps of red.
      {{4, 4, 4}, 0x0020},
      {{5, 5, 5}, 0x0821},
      {{250, 2, 130}, 0xF010},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PackRgb565(c.colour), c.want)
        << int{c.colour.red} << "," << int{c.colour.green} << "," << int{c.colour.blue};
  }
}

// The formats of the models' tables (RGB565 stored low byte first), the phones' (high byte
// first), and one whose rows are aligned to 16 bytes.
const ThumbnailFormat kFormats[] = {
    {56, 56, PixelPacking::Rgb565LittleEndian, 0, {}},
    {100, 100, PixelPacking::Rgb565LittleEndian, 0, {255, 255, 255}},
    {320, 320, PixelPacking::Rgb565LittleEndian, 4, {}},
    {150, 150, PixelPacking::Rgb565BigEndian, 0, {}},
    {42, 42, PixelPacking::Rgb565LittleEndian, 16, {0, 0, 255}},
};

TEST(Thumbnail, ASolidPictureFillsEverySlotWithItsColour) {
  const std::vector<std::uint8_t> orange = {255, 128, 0};
  const std::uint16_t want = 0xFC00;  // 31, 32, 0
  ASSERT_EQ(PackRgb565({255, 128, 0}), want);
  // Decoded from a file, smaller and larger than the slots.
  const Picture sources[] = {
      SolidPicture(1, 1, orange),
      *halyard::artwork::DecodePicture(EncodePng(SolidPicture(17, 17, orange))).picture,
      *halyard::artwork::DecodePicture(EncodeBmp(SolidPicture(500, 500, orange))).picture,
  };
  for (const Picture& source : sources) {
    for (const ThumbnailFormat& format : kFormats) {
      SCOPED_TRACE(testing::Message() << source.width << " into " << format.width);
      const Thumbnail thumbnail = RenderThumbnail(source, format);
      ASSERT_EQ(thumbnail.pixels.size(), std::size_t{thumbnail.rowBytes} * format.height);
      EXPECT_EQ(thumbnail.imageWidth, format.width);
      EXPECT_EQ(thumbnail.imageHeight, format.height);
      EXPECT_EQ(thumbnail.left, 0);
      EXPECT_EQ(thumbnail.top, 0);
      std::size_t other = 0;
      for (std::uint32_t y = 0; y < format.height; ++y) {
        for (std::uint32_t x = 0; x < format.width; ++x) {
          other += PixelAt(thumbnail, x, y, format.packing) != want ? 1 : 0;
        }
      }
      EXPECT_EQ(other, 0u) << "pixels not 0xFC00";
    }
  }
}

TEST(Thumbnail, AnotherAspectSitsCentredOnTheBackground) {
  const Rgb background = {0, 0, 255};
  const std::uint16_t blue = PackRgb565(background);
  const std::uint16_t white = 0xFFFF;
  struct Case {
    const char* name;
    Picture picture;
    ThumbnailFormat format;
    std::uint16_t imageWidth, imageHeight, left, top;
  };
  const Case cases[] = {
      // 100 x 75 in 100 x 100: 25 rows of margin, 12 above and 13 below.
      {"wide",
       SolidPicture(400, 300, {255, 255, 255}),
       {100, 100, PixelPacking::Rgb565LittleEndian, 0, background},
       100,
       75,
       0,
       12},
      {"tall",
       SolidPicture(3, 4, {255, 255, 255}),
       {56, 56, PixelPacking::Rgb565BigEndian, 0, background},
       42,
       56,
       7,
       0},
      {"a sliver",
       SolidPicture(1000, 1, {255, 255, 255}),
       {42, 42, PixelPacking::Rgb565LittleEndian, 16, background},
       42,
       1,
       0,
       20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Thumbnail thumbnail = RenderThumbnail(c.picture, c.format);
    EXPECT_EQ(thumbnail.imageWidth, c.imageWidth);
    EXPECT_EQ(thumbnail.imageHeight, c.imageHeight);
    EXPECT_EQ(thumbnail.left, c.left);
    EXPECT_EQ(thumbnail.top, c.top);
    std::size_t wrong = 0;
    for (std::uint32_t y = 0; y < c.format.height; ++y) {
      for (std::uint32_t x = 0; x < c.format.width; ++x) {
        const bool inside =
            x >= c.left && x < c.left + c.imageWidth && y >= c.top && y < c.top + c.imageHeight;
        wrong += PixelAt(thumbnail, x, y, c.format.packing) != (inside ? white : blue) ? 1 : 0;
      }
    }
    EXPECT_EQ(wrong, 0u);
  }
}

TEST(Thumbnail, RowsKeepTheFormatsAlignment) {
  struct Case {
    std::uint16_t width;
    std::uint32_t alignment;
    std::uint32_t rowBytes;
  };
  const Case cases[] = {{56, 0, 112}, {56, 1, 112}, {57, 4, 116}, {58, 4, 116}, {42, 16, 96}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    const ThumbnailFormat format = {
        c.width, 3, PixelPacking::Rgb565LittleEndian, c.alignment, {0, 255, 0}};
    EXPECT_EQ(halyard::artwork::RowBytes(format), c.rowBytes);
    const Thumbnail thumbnail = RenderThumbnail(SolidPicture(2, 2, {255, 0, 0}), format);
    ASSERT_EQ(thumbnail.pixels.size(), std::size_t{c.rowBytes} * 3);
    // The bytes past the last pixel of a row hold the background, not the picture.
    for (std::uint32_t y = 0; y < 3; ++y) {
      for (std::uint32_t x = c.width; x < c.rowBytes / 2; ++x) {
        EXPECT_EQ(PixelAt(thumbnail, x, y, format.packing), 0x07E0);
      }
    }
  }
}

}  // namespace
}  // namespace halyard::test::artwork
