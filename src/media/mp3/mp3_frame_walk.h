// The audio frames of an MP3 stream, counted as a decoder meets them: a walk from frame to frame
// by each header's own length that finds its way back after whatever lies between frames.
//
// A header counts when a decoder would play it (no reserved or forbidden value, neither the free
// format). Two such headers in a row, the second where the first one's frame ends and of the
// same version, layer and sample rate, mark where the frames start; so does one whose frame
// leaves no room for another header before the end of the audio. Inside a run each header at
// the expected place is taken on its own as long as it keeps the stream's version, layer and
// sample rate; anything else is a gap, from which the walk searches on by the two-header rule,
// skipping ID3v2, ID3v1 and APE tags whole, over at most 64 KiB of other bytes per gap. Only
// whole frames are counted: one that the end cuts short ends the walk.
#pragma once

#include <cstdint>
#include <optional>

#include "media/file_ex.h"
#include "media/mp3/mp3_header.h"

namespace halyard::media::mp3 {

struct FrameStart {
  std::uint64_t position = 0;
  FrameHeader header;
};

// The first frame from `from` on, confirmed as above, before `end`; nothing within the window.
// With `stream`, only a frame of that stream's version, layer and sample rate counts.
[[nodiscard]] std::optional<FrameStart> FindConfirmedFrame(
    FileEx& file, std::uint64_t from, std::uint64_t end,
    const std::optional<FrameHeader>& stream = std::nullopt);

// How many frames of the stream whose first frame is `stream` lie between `from` and `end`,
// gaps passed over as above.
[[nodiscard]] std::uint64_t CountFrames(FileEx& file, std::uint64_t from, std::uint64_t end,
                                        const FrameHeader& stream);

}  // namespace halyard::media::mp3
