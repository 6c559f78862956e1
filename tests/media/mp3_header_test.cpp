#include "media/mp3/mp3_header.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "media/rounding.h"

namespace halyard::media {
namespace {

struct HeaderRow {
  std::array<std::uint8_t, 4> bytes;
  const char* what;
  bool sync;
  std::uint32_t bitRate;
  std::uint32_t sampleRate;
  std::uint32_t channels;
  std::uint32_t coefficient;
  std::uint32_t length;  // with the header's own coefficient and sample rate
};

// Byte 1 is 111VVLLP (version, layer, protection), byte 2 BBBBSSPp (bit-rate index, sample-rate
// index, padding, private), byte 3 MM...... (channel mode).
const HeaderRow kHeaders[] = {
    {{0xFF, 0xFB, 0x90, 0x00},
     "MPEG 1 Layer III 128k 44.1k stereo",
     true,
     128000,
     44100,
     2,
     144,
     417},
    {{0xFF, 0xFB, 0x92, 0x00}, "the same, padded", true, 128000, 44100, 2, 144, 418},
    {{0xFF, 0xFA, 0x90, 0x40}, "joint stereo, protected", true, 128000, 44100, 2, 144, 417},
    {{0xFF, 0xFB, 0x90, 0x80}, "dual channel", true, 128000, 44100, 2, 144, 417},
    {{0xFF, 0xFB, 0x90, 0xC0}, "single channel", true, 128000, 44100, 1, 144, 417},
    {{0xFF, 0xFB, 0xE4, 0x00}, "320k at 48k", true, 320000, 48000, 2, 144, 960},
    {{0xFF, 0xFB, 0x18, 0x00}, "32k at 32k", true, 32000, 32000, 2, 144, 144},
    {{0xFF, 0xFD, 0x90, 0x00}, "MPEG 1 Layer II row 9", true, 160000, 44100, 2, 144, 522},
    {{0xFF, 0xFF, 0x90, 0x00},
     "MPEG 1 Layer I row 9: coefficient 144 all the same",
     true,
     288000,
     44100,
     2,
     144,
     940},
    {{0xFF, 0xF3, 0x80, 0x00}, "MPEG 2 Layer III 64k 22.05k", true, 64000, 22050, 2, 72, 208},
    {{0xFF, 0xF5, 0x90, 0x00}, "MPEG 2 Layer II row 9: 72 as well", true, 80000, 22050, 2, 72, 261},
    {{0xFF, 0xF7, 0x90, 0x00}, "MPEG 2 Layer I row 9", true, 144000, 22050, 2, 72, 470},
    {{0xFF, 0xF3, 0xE6, 0x00}, "MPEG 2 160k at 24k, padded", true, 160000, 24000, 2, 72, 481},
    {{0xFF, 0xE3, 0x84, 0xC0}, "MPEG 2.5 64k at 12k mono", true, 64000, 12000, 1, 72, 384},
    {{0xFF, 0xE3, 0x88, 0x00}, "MPEG 2.5 at 8k", true, 64000, 8000, 2, 72, 576},
    {{0xFF, 0xEB, 0x90, 0x00},
     "reserved version: no bit rate, no sample rate",
     true,
     0xFFFFFFFF,
     0,
     2,
     72,
     0},
    {{0xFF, 0xF9, 0x90, 0x00},
     "reserved layer: bit rate all ones",
     true,
     0xFFFFFFFF,
     44100,
     2,
     144,
     97391},
    {{0xFF, 0xFB, 0xF0, 0x00},
     "forbidden bit-rate index: -1000",
     true,
     0xFFFFFC18,
     44100,
     2,
     144,
     97388},
    {{0xFF, 0xFB, 0x00, 0x00}, "free format: 0", true, 0, 44100, 2, 144, 0},
    {{0xFF, 0xFB, 0x02, 0x00}, "free format, padded", true, 0, 44100, 2, 144, 1},
    {{0xFF, 0xFB, 0x9C, 0x00}, "sample-rate index 3", true, 128000, 0, 2, 144, 0},
    {{0xFF, 0xE0, 0x00, 0x00},
     "eleven sync bits are all it takes",
     true,
     0xFFFFFFFF,
     11025,
     2,
     72,
     389566},
    {{0xFF, 0xDB, 0x90, 0x00}, "one sync bit missing", false, 0, 0, 0, 0, 0},
    {{0x7F, 0xFB, 0x90, 0x00}, "top bit missing", false, 0, 0, 0, 0, 0},
    {{0x49, 0x44, 0x33, 0x03}, "ID3", false, 0, 0, 0, 0, 0},
    {{0x54, 0x41, 0x47, 0x00}, "TAG", false, 0, 0, 0, 0, 0},
    {{0x00, 0x00, 0x00, 0x00}, "zeros", false, 0, 0, 0, 0, 0},
};

TEST(Mp3FrameHeader, DecodesEachHeaderOfTheTable) {
  for (const HeaderRow& row : kHeaders) {
    std::array<std::byte, 4> bytes;
    for (int i = 0; i < 4; ++i) bytes[i] = std::byte(row.bytes[i]);
    const auto header = mp3::ParseFrameHeader(std::span<const std::byte, 4>(bytes));
    ASSERT_EQ(header.has_value(), row.sync) << row.what;
    if (!header) continue;
    EXPECT_EQ(mp3::BitRate(*header), row.bitRate) << row.what;
    EXPECT_EQ(mp3::SampleRate(*header), row.sampleRate) << row.what;
    EXPECT_EQ(mp3::Channels(*header), row.channels) << row.what;
    EXPECT_EQ(mp3::Coefficient(*header), row.coefficient) << row.what;
    EXPECT_EQ(mp3::FrameLength(mp3::Coefficient(*header), mp3::BitRate(*header),
                               mp3::SampleRate(*header), header->padding),
              row.length)
        << row.what;
  }
}

TEST(Mp3FrameHeader, WordAndBytesReadTheSame) {
  constexpr std::array<std::byte, 4> bytes = {std::byte{0xFF}, std::byte{0xF3}, std::byte{0xE6},
                                              std::byte{0xC4}};
  constexpr auto fromBytes = mp3::ParseFrameHeader(std::span<const std::byte, 4>(bytes));
  constexpr auto fromWord = mp3::ParseFrameHeader(0xFFF3E6C4u);
  static_assert(fromBytes.has_value() && fromWord.has_value());
  static_assert(fromBytes->versionId == 2 && fromBytes->layer == 1 &&
                fromBytes->bitRateIndex == 14 && fromBytes->sampleRateIndex == 1 &&
                fromBytes->padding == 1 && fromBytes->channelMode == 3);
  EXPECT_EQ(fromWord->bitRateIndex, fromBytes->bitRateIndex);
  EXPECT_EQ(fromWord->channelMode, fromBytes->channelMode);
}

struct RoundingRow {
  double value;
  std::uint32_t rounded;
};

TEST(RoundToLow32, AddsAHalfTruncatesTo64BitsAndKeepsTheLow32) {
  const double inf = std::numeric_limits<double>::infinity();
  const RoundingRow rows[] = {
      {0.0, 0},
      {0.49, 0},
      {0.5, 1},
      {3055.9999, 3056},
      {2.5, 3},
      {4294967295.4, 0xFFFFFFFF},
      {4294967295.5, 0},                    // 2^32 wraps to 0
      {4294967296.0 + 7.0, 7},              // beyond 2^32 only the low bits stay
      {-0.7, 0},                            // -0.2 truncates toward zero
      {-1.7, 0xFFFFFFFF},                   // -1.2 truncates to -1
      {9223372036854774784.0, 0xFFFFFC00},  // 2^63 - 1024, the largest double below 2^63
      {9223372036854775808.0, 0},           // 2^63 is beyond a 64-bit integer
      {-9223372036854775808.0, 0},          // -2^63 + 0.5 rounds to -2^63 itself: low bits 0
      {1e300, 0},
      {inf, 0},
      {-inf, 0},
      {std::nan(""), 0},
  };
  for (const RoundingRow& row : rows) {
    EXPECT_EQ(RoundToLow32(row.value), row.rounded) << row.value;
  }
  static_assert(RoundToLow32(150000.0) == 150000u);
}

}  // namespace
}  // namespace halyard::media
