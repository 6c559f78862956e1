#include "ops/get_playlist_tracks.h"

#include <algorithm>

#include "itdb/listing_views.h"
#include "log/log.h"
#include "ops/playlist_id_text.h"
#include "ops/read_database.h"

namespace halyard::ops {

std::int32_t GetPlaylistTracks(const char16_t* drive, std::uint64_t playlistId,
                               std::int32_t* trackIds, std::int32_t maxCount) {
  log::Text(u"In the function of KvGetPlaylistTracks.\r");
  const ReadOutcome read = ReadForListing(drive, u"KvGetPlaylistTracks");
  if (read.failure != 0) return read.failure;
  const auto sets = itdb::FindListingDataSets(read.image->bytes());
  if (!sets) return read.Damaged(u"KvGetPlaylistTracks");
  // The whole database has been walked: nothing fails from here on, and only the items of the
  // playlist found are visited, so a call that fails has stored no id.
  std::int32_t count = 0;
  const bool found =
      sets->playlists && itdb::EachMember(*sets->playlists, playlistId, [&](std::uint32_t trackId) {
        if (trackIds != nullptr && count < maxCount) {
          trackIds[count] = static_cast<std::int32_t>(trackId);
        }
        ++count;
      });
  if (!found) {
    log::Format(u"KvGetPlaylistTracks error: no playlist %s.\r", HexOf(playlistId).c_str());
    return QO_LIST_NO_SUCH_PLAYLIST;
  }
  if (trackIds == nullptr) return count;
  const std::int32_t filled = std::clamp(maxCount, 0, count);
  return filled;
}

}  // namespace halyard::ops
