// The four-character code of a path's extension, which picks the format parser.
#pragma once

#include <cstdint>
#include <optional>

namespace halyard::media {

// The text after the last '.' of the whole path (not only of its file name), converted to the
// ANSI code page, at most 4 bytes of it, letters a to z upper-cased, a zero fourth byte made a
// space; first byte lowest. So "song.mp3" gives "MP3 ", and only a three-character extension can
// equal a supported code. Nothing when the path has no '.' or nothing follows the last one.
[[nodiscard]] std::optional<std::uint32_t> ExtensionCode(const char16_t* path);

}  // namespace halyard::media
