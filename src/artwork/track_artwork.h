// The track record's side of cover art: whether a track (mhit) has art and which image is its
// own, through the fields of itdb/layout.h.
#pragma once

#include <cstdint>

#include "artwork/artwork_db.h"
#include "itdb/database_model.h"

namespace halyard::artwork {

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
