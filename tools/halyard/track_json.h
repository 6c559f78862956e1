// A track as the commands print it with --json: KvListTracks's TrackDetails record as one JSON
// object, the same for the listing and for the commands that change a track.
#pragma once

#include <string>

#include "Qo_Halyard.h"

namespace halyard::tool {

// The object of every field, on one line, without a line break.
std::string TrackJson(const TrackDetails& track);

}  // namespace halyard::tool
