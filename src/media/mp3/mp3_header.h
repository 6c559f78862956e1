// The MPEG audio frame header: a pure reading of its 4 bytes, and the figures derived from it.
//
// Only what the frame walk uses is decoded. Every figure is the one the walk needs, including the
// odd ones: a reserved layer or version gives the bit rate 0xFFFFFFFF, the forbidden bit-rate row
// -1000 as an unsigned value, and the frame-length coefficient is 144 for MPEG 1 and 72 otherwise
// whatever the layer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "media/big_endian.h"

namespace halyard::media::mp3 {

struct FrameHeader {
  std::uint8_t versionId = 0;        // bits 20-19: 0 MPEG 2.5, 1 reserved, 2 MPEG 2, 3 MPEG 1
  std::uint8_t layer = 0;            // bits 18-17: 0 reserved, 1 Layer III, 2 Layer II, 3 Layer I
  std::uint8_t bitRateIndex = 0;     // bits 15-12
  std::uint8_t sampleRateIndex = 0;  // bits 11-10
  std::uint8_t padding = 0;          // bit 9: one more byte in the frame
  std::uint8_t channelMode = 0;      // bits 7-6: 0 stereo, 1 joint, 2 dual, 3 single channel
};

namespace detail {

// kbit/s by bit-rate index (rows) and layer (columns Layer I, II, III). Row 0 is the free format,
// row 15 the forbidden index.
using BitRateTable = std::array<std::array<std::int32_t, 3>, 16>;

// MPEG 1 (ISO/IEC 11172-3).
inline constexpr BitRateTable kMpeg1BitRates = {{
    //  I    II   III
    {0, 0, 0},
    {32, 32, 32},
    {64, 48, 40},
    {96, 56, 48},
    {128, 64, 56},
    {160, 80, 64},
    {192, 96, 80},
    {224, 112, 96},
    {256, 128, 112},
    {288, 160, 128},
    {320, 192, 160},
    {352, 224, 192},
    {384, 256, 224},
    {416, 320, 256},
    {448, 384, 320},
    {-1, -1, -1},
}};

// MPEG 2 and 2.5, the lower sampling frequencies (ISO/IEC 13818-3).
inline constexpr BitRateTable kLowSampleRateBitRates = {{
    //  I    II   III
    {0, 0, 0},
    {32, 8, 8},
    {48, 16, 16},
    {56, 24, 24},
    {64, 32, 32},
    {80, 40, 40},
    {96, 48, 48},
    {112, 56, 56},
    {128, 64, 64},
    {144, 80, 80},
    {160, 96, 96},
    {176, 112, 112},
    {192, 128, 128},
    {224, 144, 144},
    {256, 160, 160},
    {-1, -1, -1},
}};

// Hz by sample-rate index (rows) and version ID (columns MPEG 2.5, reserved, MPEG 2, MPEG 1).
// Index 3 and the reserved version have no rate.
inline constexpr std::array<std::array<std::uint32_t, 4>, 4> kSampleRates = {{
    // 2.5   res  2      1
    {11025, 0, 22050, 44100},
    {12000, 0, 24000, 48000},
    {8000, 0, 16000, 32000},
    {0, 0, 0, 0},
}};

}  // namespace detail

// The fields of a header read as one big-endian word; nothing when its eleven sync bits (31-21)
// are not all set. No other field is checked.
constexpr std::optional<FrameHeader> ParseFrameHeader(std::uint32_t word) {
  if ((word >> 21) != 0x7FFu) return std::nullopt;
  FrameHeader header;
  header.versionId = static_cast<std::uint8_t>((word >> 19) & 3u);
  header.layer = static_cast<std::uint8_t>((word >> 17) & 3u);
  header.bitRateIndex = static_cast<std::uint8_t>((word >> 12) & 15u);
  header.sampleRateIndex = static_cast<std::uint8_t>((word >> 10) & 3u);
  header.padding = static_cast<std::uint8_t>((word >> 9) & 1u);
  header.channelMode = static_cast<std::uint8_t>((word >> 6) & 3u);
  return header;
}

constexpr std::optional<FrameHeader> ParseFrameHeader(std::span<const std::byte, 4> bytes) {
  return ParseFrameHeader(BigEndian32(bytes));
}

// Bits per second, as an unsigned 32-bit value: 0xFFFFFFFF for a reserved layer or version,
// 0 for the free format, -1000 (wrapped) for the forbidden index.
constexpr std::uint32_t BitRate(const FrameHeader& header) {
  if (header.layer == 0 || header.versionId == 1) return 0xFFFFFFFFu;
  const auto& table =
      header.versionId == 3 ? detail::kMpeg1BitRates : detail::kLowSampleRateBitRates;
  const std::int32_t kbits = table[header.bitRateIndex][3 - header.layer];
  return static_cast<std::uint32_t>(kbits) * 1000u;
}

// Hz; 0 for sample-rate index 3 or the reserved version.
constexpr std::uint32_t SampleRate(const FrameHeader& header) {
  return detail::kSampleRates[header.sampleRateIndex][header.versionId];
}

// Only a single-channel frame counts as one channel.
constexpr std::uint32_t Channels(const FrameHeader& header) {
  return header.channelMode == 3 ? 1u : 2u;
}

constexpr std::uint32_t Coefficient(const FrameHeader& header) {
  return header.versionId == 3 ? 144u : 72u;
}

// Bytes of a frame: coefficient × bit rate (low 32 bits) ÷ sample rate, rounded down, plus the
// padding byte. The walk passes the first frame's coefficient and sample rate for every frame.
// 0 when `sampleRate` is 0, where no length exists.
constexpr std::uint32_t FrameLength(std::uint32_t coefficient, std::uint32_t bitRate,
                                    std::uint32_t sampleRate, std::uint32_t padding) {
  if (sampleRate == 0) return 0;
  return coefficient * bitRate / sampleRate + padding;
}

}  // namespace halyard::media::mp3
