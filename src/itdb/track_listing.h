// The listing's reading of a loaded image: the track count, and a TrackEntry per track with its
// title, the path of its media file and that file's size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "Qo_Halyard.h"
#include "text/fixed_string.h"

namespace halyard::itdb {

// The size an entry shows for the media file at `path` (the drive root and the track's
// location), asked of the caller, which knows the files.
using MediaFileSize = std::int32_t (*)(const char16_t* path);

// The track count of the track list, once every track record it counts has been walked with its
// string records; none when one of them cannot be walked inside the image.
[[nodiscard]] std::optional<std::int32_t> CountTracks(std::span<const std::byte> image);

// Fills entries[0..n) with n = min(`maxCount`, trackCount) and returns n: the track's uniqueId;
// its title (a title record, type 1) followed by the extension of its file type code unless the
// title alone filled the field; the path of its media file (`root`, then the location record,
// type 2, with its leading ':' dropped and the others turned into '\'); the size `sizeOf` gives
// for that path, 0 for a track without a location. Texts are cut at 255 units, never between
// the halves of a surrogate pair; a later record of a type replaces an earlier one. None when a
// track or a text cannot be walked inside the image (entries before the damage may have been
// filled). `sizeOf` is asked in track order, once per track with a location.
[[nodiscard]] std::optional<std::int32_t> ListTracks(std::span<const std::byte> image,
                                                     const DriveRoot& root, TrackEntry* entries,
                                                     std::int32_t maxCount, MediaFileSize sizeOf);

}  // namespace halyard::itdb
