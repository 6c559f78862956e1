// What halyard reads of a shuffle's iPod_Control\iTunes\iTunesSD: the path of each track, in
// the file's order, to compare with the tracks the library lists. Both forms: the first (an
// 18-byte big-endian header, 558-byte entries with the path in UTF-16LE at 0x21) and the second
// ("bdhs", the track list "hths" of "rths" records with the path in UTF-8 at 0x18).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halyard::tool {

struct ItunesSdListing {
  int form = 1;                    // 1 the first, 2 the second
  std::vector<std::string> paths;  // "/iPod_Control/Music/F00/ABCD.mp3", UTF-8
};

// The form and paths of the file `bytes`; none when it is neither form or a count or offset
// points outside it.
[[nodiscard]] std::optional<ItunesSdListing> ItunesSdPaths(std::string_view bytes);

}  // namespace halyard::tool
