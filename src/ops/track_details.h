// A track record as the host sees it in a TrackDetails record.
#pragma once

#include "Qo_Halyard.h"
#include "itdb/database_model.h"
#include "itdb/listing_views.h"
#include "text/fixed_string.h"

namespace halyard::ops {

// Fills `details` (its structSize kept) from `track` on the device at `root`: numbers from the
// record's header where it holds them (0 beyond its end), texts cut between characters at 255
// units, devicePath the drive root and the stored location as a Windows path (as the first
// listing gives it, but a location without the leading ':' keeps its first character), whatever
// the location names.
void FillTrackDetails(const itdb::TrackView& track, const DriveRoot& root, TrackDetails& details);
// The same for a track of the model.
void FillTrackDetails(const itdb::model::Record& track, const DriveRoot& root,
                      TrackDetails& details);

}  // namespace halyard::ops
