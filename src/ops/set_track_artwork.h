// KvSetTrackArtwork: a track's cover art given or removed.
#pragma once

#include <cstdint>

#include "Qo_Halyard.h"

namespace halyard::ops {

// The body of KvSetTrackArtwork: 0 done; 1 a bad argument (an empty `imagePath`, a drive longer
// than a root); 4 no device; 19 the device held by another program; 6 no database read, or an
// ArtworkDB that does not read; 8; 11 a damaged database or ArtworkDB; 12 no track has
// `trackId`; 15 no picture in `imagePath`; 16; 17 the device shows no cover art; 5 the rewrite
// failed (both databases as they were). `imagePath` null removes the track's art. Nothing
// changes on a failure but unused pixels at the end of the .ithmb files.
[[nodiscard]] std::int32_t SetTrackArtwork(const char16_t* drive, std::int32_t trackId,
                                           const char16_t* imagePath, DeviceSpace* space);

}  // namespace halyard::ops
