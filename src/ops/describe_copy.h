// What the database is told of a media file just copied onto the device.
#pragma once

#include <cstdint>

#include "itdb/track_builder.h"

namespace halyard::ops {

// The file type code of the extension after the last '.' of `path`: its first four ANSI
// characters in capitals, first letter in the most significant byte, a missing fourth one read
// as a space ("mp3" gives 0x4D503320, no extension 0x00000020). An extension that does not
// convert into four bytes and a terminator counts as no extension.
[[nodiscard]] std::uint32_t FileTypeCode(const char16_t* path);

// The new track for the copy at `devicePath` (a path from a drive root, kept by reference as
// `title` is): its file type code from the extension, then its size from the file itself (0
// when it does not open). A null title is an empty one.
[[nodiscard]] itdb::TrackDescription DescribeCopy(const char16_t* devicePath, const char16_t* title,
                                                  std::uint32_t durationMs);

}  // namespace halyard::ops
