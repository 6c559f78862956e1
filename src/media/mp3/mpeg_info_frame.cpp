#include "media/mp3/mpeg_info_frame.h"

#include <string_view>

#include "media/big_endian.h"

namespace halyard::media::mp3 {

namespace {

constexpr std::uint32_t kXingFrames = 0x1;
constexpr std::uint32_t kXingBytes = 0x2;
constexpr std::uint32_t kXingToc = 0x4;
constexpr std::uint32_t kXingQuality = 0x8;
constexpr std::size_t kTocSize = 100;
constexpr std::size_t kFrameHeaderSize = 4;
// VBRI stands after a fixed 32 bytes whatever the mode; its frame count after version, delay,
// quality and byte count.
constexpr std::size_t kVbriOffset = kFrameHeaderSize + 32;
constexpr std::size_t kVbriFrames = 14;
// LAME's extension: a 9-byte encoder name, then at offset 21 the delay and padding as two 12-bit
// numbers.
constexpr std::size_t kLameDelayPadding = 21;
constexpr std::size_t kLameSize = 24;

bool Has(std::span<const std::byte> bytes, std::size_t offset, std::string_view text) {
  if (bytes.size() < offset || bytes.size() - offset < text.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (bytes[offset + i] != static_cast<std::byte>(text[i])) return false;
  }
  return true;
}

// Bytes of side information between the header and the Xing tag.
std::size_t SideInfoSize(const FrameHeader& header) {
  const bool mono = header.channelMode == 3;
  if (header.versionId == 3) return mono ? 17 : 32;
  return mono ? 9 : 17;
}

}  // namespace

std::uint32_t SamplesPerFrame(const FrameHeader& header) {
  switch (header.layer) {
    case 3:
      return 384;
    case 2:
      return 1152;
    case 1:
      return header.versionId == 3 ? 1152 : 576;
    default:
      return 0;
  }
}

std::uint32_t ExactFrameLength(const FrameHeader& header) {
  const std::uint32_t sampleRate = SampleRate(header);
  if (sampleRate == 0 || header.layer == 0 || header.bitRateIndex == 0 ||
      header.bitRateIndex == 15) {
    return 0;
  }
  const std::uint32_t bitRate = BitRate(header);
  if (header.layer == 3) return (12 * bitRate / sampleRate + header.padding) * 4;
  return SamplesPerFrame(header) / 8 * bitRate / sampleRate + header.padding;
}

std::optional<InfoFrame> ReadInfoFrame(std::span<const std::byte> frame,
                                       const FrameHeader& header) {
  InfoFrame info;
  const std::size_t xing = kFrameHeaderSize + SideInfoSize(header);
  if (Has(frame, xing, "Xing") || Has(frame, xing, "Info")) {
    std::size_t at = xing + 4;
    if (frame.size() < at + 4) return info;
    const std::uint32_t flags = BigEndian32(frame, at);
    at += 4;
    if ((flags & kXingFrames) != 0) {
      if (frame.size() < at + 4) return info;
      info.frameCount = BigEndian32(frame, at);
      at += 4;
    }
    if ((flags & kXingBytes) != 0) at += 4;
    if ((flags & kXingToc) != 0) at += kTocSize;
    if ((flags & kXingQuality) != 0) at += 4;
    // LAME and the encoders built on it (ffmpeg's) state their delay and padding.
    if ((Has(frame, at, "LAME") || Has(frame, at, "Lavf") || Has(frame, at, "Lavc")) &&
        frame.size() >= at + kLameSize) {
      const std::size_t field = at + kLameDelayPadding;
      const auto a = static_cast<std::uint32_t>(frame[field]);
      const auto b = static_cast<std::uint32_t>(frame[field + 1]);
      const auto c = static_cast<std::uint32_t>(frame[field + 2]);
      info.encoderDelay = a << 4 | b >> 4;
      info.encoderPadding = (b & 0xFu) << 8 | c;
    }
    return info;
  }
  if (Has(frame, kVbriOffset, "VBRI")) {
    if (frame.size() >= kVbriOffset + kVbriFrames + 4) {
      info.frameCount = BigEndian32(frame, kVbriOffset + kVbriFrames);
    }
    return info;
  }
  return std::nullopt;
}

}  // namespace halyard::media::mp3
