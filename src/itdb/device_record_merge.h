// Taking what the device recorded since the last sync into the database before it is rewritten:
// the plays, skips, ratings and bookmarks of its Play Counts file and its On-The-Go lists. The
// device discards both once the database changes, so a rewrite that did not take them would
// lose them. Pure: the model in, the model changed.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "itdb/database_model.h"
#include "itdb/extended_writer.h"
#include "itdb/play_counts.h"

namespace halyard::itdb {

// Adds entry i to the i-th track of the track list: plays and skips added to the counts, the
// last played and last skipped times and a bookmark taken when the entry has one, a rating
// (0 to 100) that differs from the track's stored with the track's moved to the application
// rating, and a played track marked played. Fields past a track's header length are not
// written. False, and `database` unchanged, when the entries are not one per track.
[[nodiscard]] bool MergePlayCounts(model::Database& database,
                                   std::span<const PlayCountEntry> entries);

// Adds each list of track-list positions that names a track as a normal playlist "On-The-Go n"
// at the end of every playlist list of the playlist data sets (types 2 and 3), numbered on
// from the highest "On-The-Go n" already there; positions outside the track list are left out.
// `created` (seconds since 1904-01-01) is the playlists' and their items' time. False, and
// `database` unchanged, when it has no track list or no playlist list to add them to.
[[nodiscard]] bool AddOnTheGoPlaylists(model::Database& database,
                                       std::span<const std::vector<std::uint32_t>> lists,
                                       const RandomSource& random, std::uint32_t created);

}  // namespace halyard::itdb
