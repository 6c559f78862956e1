#include "ops/list_playlists.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "itdb/playlists.h"
#include "log/log.h"
#include "ops/read_database.h"
#include "text/cut_text.h"

namespace halyard::ops {

std::int32_t ListPlaylists(const char16_t* drive, PlaylistDetails* entries, std::int32_t maxCount) {
  log::Text(u"In the function of KvListPlaylists.\r");
  if (entries != nullptr && maxCount > 0) {
    std::uint32_t size = 0;
    std::memcpy(&size, entries, sizeof size);
    if (size != sizeof(PlaylistDetails)) {
      log::Format(u"KvListPlaylists error: record size %d is not known.\r",
                  static_cast<std::int32_t>(size));
      return QO_LIST_BAD_SIZE;
    }
  }
  const ReadOutcome read = ReadForListing(drive, u"KvListPlaylists");
  if (!read.database) return read.failure;

  std::vector<const itdb::model::Record*> playlists;
  if (const auto* list = itdb::ShownPlaylists(*read.database)) {
    for (const auto& playlist : list->children) {
      if (playlist.kind == itdb::model::Kind::Playlist) playlists.push_back(&playlist);
    }
  }
  const auto count = static_cast<std::int32_t>(playlists.size());
  if (entries == nullptr) return count;
  const std::int32_t filled = std::clamp(maxCount, 0, count);
  // Made aside first, so that a call that fails has written none of the host's records.
  std::vector<PlaylistDetails> details(static_cast<std::size_t>(filled));
  for (std::size_t i = 0; i < details.size(); ++i) {
    const auto& playlist = *playlists[i];
    PlaylistDetails& d = details[i];
    std::memset(&d, 0, sizeof d);
    d.structSize = sizeof d;
    d.kind = static_cast<std::uint32_t>(itdb::KindOf(playlist));
    d.playlistId = itdb::PlaylistIdOf(playlist).value_or(0);
    d.trackCount = static_cast<std::uint32_t>(itdb::MemberIds(playlist).size());
    CopyCut(d.name, itdb::PlaylistName(playlist));
  }
  std::copy(details.begin(), details.end(), entries);
  return filled;
}

}  // namespace halyard::ops
