// The genre numbers of ID3v1, which ID3v2 genre texts and the MP4 gnre item refer to as well:
// 0 to 79 from ID3v1 itself, 80 to 191 from the extensions that players added and every tag
// writer now knows.
#pragma once

#include <cstdint>
#include <string_view>

namespace halyard::media {

// The genre's name; empty for a number beyond the list (255 is ID3v1's "none").
[[nodiscard]] std::u16string_view Id3GenreName(std::uint32_t number);

}  // namespace halyard::media
