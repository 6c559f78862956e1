// What a container's tag reader gives: the tags and the exact playing time.
#pragma once

#include <cstdint>
#include <optional>

#include "media/file_ex.h"
#include "media/tags/tags.h"

namespace halyard::media {

struct TagReading {
  Tags tags;
  // Milliseconds, rounded, from the sample count less the encoder's delay and padding; nothing
  // when the file does not give a count.
  std::optional<std::uint32_t> durationMs;
};

// Milliseconds, rounded to the nearest, of `units` at `perSecond`; 0 when `perSecond` is 0.
// Values beyond 32 bits keep their low half, as every duration the library reports does.
[[nodiscard]] std::uint32_t RoundedMs(std::uint64_t units, std::uint64_t perSecond);

// The readers work on an open file, from anywhere in it; each read is bounded by the frame or
// box it belongs to, and a damaged tag gives what could be read.
[[nodiscard]] TagReading ReadMp3Tags(FileEx& file);
[[nodiscard]] TagReading ReadMp4Tags(FileEx& file);

}  // namespace halyard::media
