// Where an MP3 stream's first frame is when none stands where it is expected: the search the
// inspection starts its walk from. (The tag reader's exact count has its own, mp3_frame_walk.h,
// that measures frames as a decoder does.)
//
// It looks, within 64 KiB, for a valid header (sync, version, layer, bit-rate and sample-rate
// indexes all valid) followed, at its frame length, by another valid header of the same
// version, layer and sample rate. A further ID3v2 tag met on the way is skipped whole, and its
// bytes do not count towards the 64 KiB.
#pragma once

#include <cstdint>
#include <optional>

#include "media/file_ex.h"

namespace halyard::media::mp3 {

// The position of the first of two such headers from `from` on; nothing within the window.
// Moves the file's position.
[[nodiscard]] std::optional<std::uint64_t> FindFrameStart(FileEx& file, std::uint64_t from);

}  // namespace halyard::media::mp3
