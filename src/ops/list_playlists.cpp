#include "ops/list_playlists.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "itdb/database_model.h"
#include "itdb/listing_views.h"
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
  if (read.failure != 0) return read.failure;
  const auto sets = itdb::FindListingDataSets(read.image->bytes());
  if (!sets) return read.Damaged(u"KvListPlaylists");
  const auto playlists =
      sets->playlists ? itdb::Playlists(*sets->playlists) : std::vector<itdb::PlaylistView>();

  const auto count = static_cast<std::int32_t>(playlists.size());
  if (entries == nullptr) return count;
  const std::int32_t filled = std::clamp(maxCount, 0, count);
  // The whole database has been walked: nothing fails from here on, so a call that fails has
  // written none of the host's records.
  for (std::int32_t i = 0; i < filled; ++i) {
    const itdb::PlaylistView& playlist = playlists[static_cast<std::size_t>(i)];
    PlaylistDetails& d = entries[i];
    std::memset(&d, 0, sizeof d);
    d.structSize = sizeof d;
    d.kind = static_cast<std::uint32_t>(itdb::KindOf(playlist));
    d.playlistId = itdb::PlaylistIdOf(playlist).value_or(0);
    d.trackCount = static_cast<std::uint32_t>(playlist.itemCount);
    CopyCut(d.name, itdb::model::TextOf(playlist.title).value_or(u""));
  }
  return filled;
}

}  // namespace halyard::ops
