// The track record's side of cover art: the fields of a track (mhit) that say it has art and
// which image is its own.
#pragma once

#include <cstdint>

#include "artwork/artwork_db.h"
#include "itdb/database_model.h"

namespace halyard::artwork {

namespace mhit_art {
inline constexpr std::size_t kArtworkCount = 0x7C;  // 16-bit: 1 with art
inline constexpr std::size_t kArtworkSize = 0x80;   // bytes of the source picture
inline constexpr std::size_t kHasArtwork = 0xA4;    // byte: 1 yes, 2 no
inline constexpr std::size_t kImageId = 0x160;      // the image's id (mhii 0x10)
inline constexpr std::uint8_t kValueYes = 1;
inline constexpr std::uint8_t kValueNo = 2;
}  // namespace mhit_art

// How `track` links to an image.
[[nodiscard]] TrackLink LinkOf(const itdb::model::Record& track);

// The links of every track of `database`, in track order.
[[nodiscard]] std::vector<TrackLink> LinksOf(const itdb::model::Database& database);

// Marks `track` as showing image `imageId` of `sourceSize` bytes; the image id is written only
// where the track's header holds it. False, with nothing changed, for a header too short to say
// it has art.
bool LinkTrack(itdb::model::Record& track, std::uint32_t imageId, std::uint32_t sourceSize);

// Marks `track` as having no art; false for a header too short to say so.
bool UnlinkTrack(itdb::model::Record& track);

}  // namespace halyard::artwork
