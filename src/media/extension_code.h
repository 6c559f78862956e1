// The four-character code of a path's extension, which picks the format parser.
#pragma once

#include <cstdint>
#include <optional>

namespace halyard::media {

// The code (first byte lowest, see ExtensionCode in text/four_cc.h) of the text after the last
// '.' of the whole path (not only of its file name), converted to the ANSI code page, of which
// at most the first 4 bytes count, also when the conversion does not fit them. So "song.mp3"
// gives "MP3 ", and only a three-character extension can equal a supported code. Nothing when
// the path has no '.' or nothing follows the last one.
[[nodiscard]] std::optional<std::uint32_t> ExtensionCodeOf(const char16_t* path);

}  // namespace halyard::media
