#include "ops/get_playlist_tracks.h"

#include <algorithm>

#include "itdb/playlists.h"
#include "log/log.h"
#include "ops/playlist_id_text.h"
#include "ops/read_database.h"

namespace halyard::ops {

std::int32_t GetPlaylistTracks(const char16_t* drive, std::uint64_t playlistId,
                               std::int32_t* trackIds, std::int32_t maxCount) {
  log::Text(u"In the function of KvGetPlaylistTracks.\r");
  const ReadOutcome read = ReadForListing(drive, u"KvGetPlaylistTracks");
  if (!read.database) return read.failure;
  const auto* list = itdb::ShownPlaylists(*read.database);
  const auto* playlist = list != nullptr ? itdb::FindPlaylist(*list, playlistId) : nullptr;
  if (playlist == nullptr) {
    log::Format(u"KvGetPlaylistTracks error: no playlist %s.\r", HexOf(playlistId).c_str());
    return QO_LIST_NO_SUCH_PLAYLIST;
  }
  const auto members = itdb::MemberIds(*playlist);
  const auto count = static_cast<std::int32_t>(members.size());
  if (trackIds == nullptr) return count;
  const std::int32_t filled = std::clamp(maxCount, 0, count);
  for (std::int32_t i = 0; i < filled; ++i) {
    trackIds[i] = static_cast<std::int32_t>(members[static_cast<std::size_t>(i)]);
  }
  return filled;
}

}  // namespace halyard::ops
