// Reading the picture of a file: a JPEG, PNG or BMP file itself, or the picture embedded in an
// MP3 (ID3v2 APIC, the front cover first) or an MP4 (the first covr item).
#pragma once

#include "artwork/picture.h"

namespace halyard::artwork {

// The picture of the file at `path`. A file that starts as a JPEG, PNG or BMP is decoded as
// one; a file that starts with an ID3v2 tag, or whose extension is .mp3, gives the picture of
// its tags, as does one whose first box is ftyp or whose extension is .mp4, .m4a, .m4v or .m4b.
// A picture file longer than kMaxPictureBytes is refused without being read, as is an embedded
// picture longer than that without being copied; the bounds of DecodePicture hold for both.
[[nodiscard]] PictureReading ReadPicture(const char16_t* path);

}  // namespace halyard::artwork
