// The frame that encoders put first in an MP3 stream to describe it instead of carrying audio:
// Xing (variable bit rate) or Info (constant), with LAME's extension after it, or Fraunhofer's
// VBRI. It states how many audio frames follow and, in LAME's extension, how many samples the
// encoder added before and after the audio.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "media/mp3/mp3_header.h"

namespace halyard::media::mp3 {

struct InfoFrame {
  std::optional<std::uint32_t> frameCount;  // audio frames after this one
  std::optional<std::uint32_t> encoderDelay;
  std::optional<std::uint32_t> encoderPadding;
};

// Reads `frame` (the first frame's bytes, header included, as far as the file holds them) whose
// header is `header`; nothing when it is an ordinary audio frame.
[[nodiscard]] std::optional<InfoFrame> ReadInfoFrame(std::span<const std::byte> frame,
                                                     const FrameHeader& header);

// Samples one frame decodes to: 384 for Layer I, 1152 for Layer II and for Layer III of MPEG 1,
// 576 for Layer III of MPEG 2 and 2.5; 0 for a reserved layer.
[[nodiscard]] std::uint32_t SamplesPerFrame(const FrameHeader& header);

// Bytes of a frame by its own header (every frame's own version, rate and bit rate, unlike the
// inspection's walk); 0 when the header describes no frame (free format, a forbidden or reserved
// value).
[[nodiscard]] std::uint32_t ExactFrameLength(const FrameHeader& header);

}  // namespace halyard::media::mp3
