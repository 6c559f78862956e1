// An On-The-Go list the device saved (iPod_Control\iTunes\OTGPlaylistInfo, OTGPlaylistInfo_1,
// ...): positions in the database's track list, 0 for its first track. Pure: bytes in.
//
// The file: "mhpo", its header length, the entry length (0 on some firmware, meaning 4), the
// entry count, then from the header length on one 32-bit position at the start of each entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace halyard::itdb {

// The positions of an On-The-Go file, in its order, whatever their value; none when it does
// not read: another tag, a header too short for the count, an entry shorter than a position, or
// entries that do not fit in the file.
[[nodiscard]] std::optional<std::vector<std::uint32_t>> ReadOnTheGo(
    std::span<const std::byte> file);

}  // namespace halyard::itdb
