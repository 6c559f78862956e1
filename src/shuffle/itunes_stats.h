// The shuffle's own record of what it played, iPod_Control\iTunes\iTunesStats: one entry per
// track of the iTunesSD, in its order. Pure: bytes in.
//
// The first form: a 6-byte header (24-bit little-endian entry count, then 3 bytes), each entry
// starting with its own 24-bit length; the bookmark at 3, plays at 12, skips at 15. The second:
// a 32-bit count, 4 bytes, then entries of a 32-bit length, bookmark, plays, last played, skips,
// last skipped. Every entry is stepped over by its own length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "shuffle/itunes_sd.h"

namespace halyard::shuffle {

struct StatsEntry {
  std::uint32_t bookmarkMs = 0;
  std::uint32_t plays = 0;
  std::uint32_t lastPlayed = 0;  // seconds since 1904-01-01; 0 for none (second form only)
  std::uint32_t skips = 0;
  std::uint32_t lastSkipped = 0;  // second form only
  bool operator==(const StatsEntry&) const = default;
};

// The entries of an iTunesStats in `format`. An empty file, or one too short for its header,
// holds no entries (the device leaves such files). None when an entry's length is too short
// for its fields or the entries do not fit in the file.
[[nodiscard]] std::optional<std::vector<StatsEntry>> ReadItunesStats(
    std::span<const std::byte> file, SdFormat format);

}  // namespace halyard::shuffle
