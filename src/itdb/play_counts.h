// The device's own record of what happened since the last sync, iPod_Control\iTunes\Play Counts:
// one entry per track, in the order of the database's track list. Pure: bytes in.
//
// The file: "mhdp", its header length, the entry length, the entry count, then the entries from
// the header length on. Firmware of each era wrote longer entries: 12 bytes (plays, last played,
// bookmark), 16 (and the rating), 20, 28 (and skips, last skipped). Some devices wrote every
// integer big-endian, the tag then reading "pdhm".
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace halyard::itdb {

struct PlayCountEntry {
  std::uint32_t plays = 0;
  std::uint32_t lastPlayed = 0;         // seconds since 1904-01-01; 0 for none
  std::uint32_t bookmarkMs = 0;         // 0 for none
  std::optional<std::uint32_t> rating;  // stars x 20, in entries of 16 bytes or more
  std::uint32_t skips = 0;
  std::uint32_t lastSkipped = 0;  // 0 for none
};

// The entries of a Play Counts file; none when it does not read: shorter than its 96-byte
// header, another tag, a header length or entry length too short for the fields, or entries
// that do not fit in the file.
[[nodiscard]] std::optional<std::vector<PlayCountEntry>> ReadPlayCounts(
    std::span<const std::byte> file);

}  // namespace halyard::itdb
