/*
 * Answers questions about a playlist for two sources, model records and listing views. Both are
 * reduced to header bytes and a smart-rules flag and go through the same KindFrom and IdFrom, so a
 * playlist gets the same kind and id either way. Nothing here changes the model, and returned
 * record pointers lead into it.
 */
#include "itdb/playlists.h"

#include <algorithm>

#include "itdb/byte_view.h"
#include "itdb/layout.h"

namespace halyard::itdb {
namespace {

using model::Kind;
using model::Record;

// The order of the tests decides: a master that also has smart rules is still Master. A header too
// short for a flag counts as not having it.
PlaylistKind KindFrom(const ByteView& header, bool smartRules) {
  const auto flags = header.bytes();
  if (flags.size() > mhyp::kMasterFlag && flags[mhyp::kMasterFlag] == std::byte{1}) {
    return PlaylistKind::Master;
  }
  if (header.U16LE(mhyp::kPodcastFlag).value_or(0) == 1) return PlaylistKind::Podcasts;
  return smartRules ? PlaylistKind::Smart : PlaylistKind::Normal;
}

std::optional<std::uint64_t> IdFrom(const ByteView& header) {
  const auto low = header.U32LE(mhyp::kPlaylistId);
  const auto high = header.U32LE(mhyp::kPlaylistId + 4);
  if (!low || !high) return std::nullopt;
  // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined. Low
  // 2 and high 1 give 0x100000002.
  return static_cast<std::uint64_t>(*high) << 32 | *low;
}

}  // namespace

const Record* ShownPlaylists(const model::Database& database) {
  const Record* shown = model::FindList(database, model::data_set::kPlaylists);
  return shown != nullptr ? shown : model::FindList(database, model::data_set::kPodcasts);
}

PlaylistKind KindOf(const Record& playlist) {
  const auto strings = model::PlaylistStrings(playlist);
  // Either of the two rule records is enough, so a playlist that has lost one still counts as
  // smart.
  const bool smart = std::any_of(strings.begin(), strings.end(), [](const Record& string) {
    const std::uint32_t type = model::StringType(string);
    return type == mhod::kTypeSmartRules || type == mhod::kTypeSmartRuleList;
  });
  return KindFrom(ByteView(playlist.header.span()), smart);
}

PlaylistKind KindOf(const PlaylistView& playlist) {
  return KindFrom(ByteView(playlist.header), playlist.smartRules);
}

std::optional<std::uint64_t> PlaylistIdOf(const Record& playlist) {
  return IdFrom(ByteView(playlist.header.span()));
}

std::optional<std::uint64_t> PlaylistIdOf(const PlaylistView& playlist) {
  return IdFrom(ByteView(playlist.header));
}

std::u16string PlaylistName(const Record& playlist) {
  return model::ChildText(playlist, mhod::kTypeTitle);
}

std::vector<std::uint32_t> MemberIds(const Record& playlist) {
  std::vector<std::uint32_t> ids;
  for (const Record& item : model::PlaylistItems(playlist)) {
    // An item too short for a track id contributes 0 instead of being skipped, so the result has
    // one entry per item record.
    if (item.kind == Kind::Item) ids.push_back(item.U32(mhip::kTrackId).value_or(0));
  }
  return ids;
}

// When several playlists share the id, the first in list order is returned, unlike Holders in the
// edit code, which refuses duplicates.
const Record* FindPlaylist(const Record& list, std::uint64_t id) {
  for (const Record& playlist : list.children) {
    // A header too short for the id is listed with id 0, and found by it.
    if (playlist.kind == Kind::Playlist && PlaylistIdOf(playlist).value_or(0) == id) {
      return &playlist;
    }
  }
  return nullptr;
}

}  // namespace halyard::itdb
