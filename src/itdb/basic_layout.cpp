/*
 * Decides whether a parsed database has the layout the basic add and delete rewrite, and tells
 * them where its lists are. CheckLayout walks the data sets in order and returns their positions,
 * which ListAt later turns into lists. KindOfIndex sorts the master playlist's later string
 * records for both the check and the writers. Nothing here changes the model.
 */
#include "itdb/basic_layout.h"

#include "itdb/byte_view.h"
#include "itdb/layout.h"

namespace halyard::itdb::basic {
namespace {

using model::Kind;
using model::Record;

// The list the data set holds when it carries `tag`; null otherwise.
const Record* ListTagged(const Record& dataSet, std::uint32_t tag) {
  // The list's own tag decides; the data set's type field is not looked at.
  const Record* list = model::ListOf(dataSet);
  return list != nullptr && list->tag() == tag ? list : nullptr;
}

// The playlists end with their last item, and every item holds its own string records.
bool PlaylistsEndWithTheirItems(const Record& playlists) {
  for (const Record& playlist : playlists.children) {
    if (!playlist.tail.empty()) return false;
    for (const Record& item : model::PlaylistItems(playlist)) {
      if (item.stringsOutside) return false;
    }
  }
  return true;
}

// Checks only sort indexes; jump tables and carried records pass unexamined.
bool IndexesHold(const Record& master, std::size_t trackCount, SortIndexRule rule) {
  const auto strings = model::PlaylistStrings(master);
  // Must come before subspan, whose offset may not exceed the size.
  if (strings.size() < static_cast<std::size_t>(mhyp::kLeadingStrings)) return false;
  for (const Record& string : strings.subspan(mhyp::kLeadingStrings)) {
    if (KindOfIndex(string) != IndexKind::SortIndex) continue;
    const ByteView view(string.header.span());
    if (view.size() < mhod::kSortEntries) return false;
    const auto entries = view.I32LE(mhod::kEntryCount);
    if (!entries || *entries < 0) return false;
    // Three tracks need a count of 3 and 72 + 4 * 3 = 84 bytes. CutSortIndex copies up to that end
    // without checking again.
    if (rule == SortIndexRule::OneEntryPerTrack &&
        (static_cast<std::size_t>(*entries) != trackCount ||
         !view.Contains(mhod::kSortEntries, std::size_t{mhod::kSortEntrySize} * trackCount))) {
      return false;
    }
  }
  return true;
}

}  // namespace

IndexKind KindOfIndex(const Record& string) {
  const ByteView view(string.header.span());
  const auto type = view.I32LE(mhod::kStringType);
  if (type == mhod::kTypeJumpTable) return IndexKind::JumpTable;
  if (type == mhod::kTypeSortIndex) return IndexKind::SortIndex;
  const auto entries = view.U32LE(mhod::kEntryCount);
  // The size test keeps the subtraction from wrapping, and the 64-bit product keeps a huge count
  // from wrapping to a small length. A record of 84 bytes with count 3 passes.
  const bool laidOutAsOne =
      entries && view.size() >= mhod::kSortEntries &&
      view.size() - mhod::kSortEntries == std::uint64_t{mhod::kSortEntrySize} * *entries;
  return laidOutAsOne ? IndexKind::SortIndex : IndexKind::Carried;
}

std::optional<Layout> CheckLayout(const model::Database& database, SortIndexRule rule) {
  const auto& dataSets = database.root.children;
  const auto count = static_cast<std::int32_t>(dataSets.size());
  if (dataSets.size() < static_cast<std::size_t>(kMinRewritableDataSets) ||
      dataSets.size() > static_cast<std::size_t>(kMaxRewritableDataSets)) {
    return std::nullopt;
  }
  Layout layout;
  // Moves on only past an accepted data set: four give positions 0, 1, 2 and 3, two give tracks 0
  // and playlists 1.
  std::size_t next = 0;
  if (HasAlbumList(count)) {
    if (ListTagged(dataSets[next], mhla::kTag) == nullptr) return std::nullopt;
    layout.albumList = next++;
  }

  const Record* tracks = ListTagged(dataSets[next], mhlt::kTag);
  if (tracks == nullptr || !dataSets[next].tail.empty()) return std::nullopt;
  layout.trackList = next++;

  const Record* playlists = ListTagged(dataSets[next], mhlp::kTag);
  if (playlists == nullptr || !dataSets[next].tail.empty()) return std::nullopt;
  if (playlists->children.empty() || !PlaylistsEndWithTheirItems(*playlists)) return std::nullopt;
  // Reads the first playlist, so the test for an empty list has to come before it.
  if (!IndexesHold(playlists->children.front(), tracks->children.size(), rule)) {
    return std::nullopt;
  }
  layout.playlists = next++;

  // The copy's content is not checked, because RemakePlaylistCopy overwrites it.
  if (count >= kPlaylistCopyDataSets) layout.playlistCopy = next;
  return layout;
}

// Dereferences without a check, so the index must come from a Layout that CheckLayout gave for
// this database.
Record& ListAt(model::Database& database, std::size_t index) {
  return *model::ListOf(database.root.children[index]);
}
const Record& ListAt(const model::Database& database, std::size_t index) {
  return *model::ListOf(database.root.children[index]);
}

}  // namespace halyard::itdb::basic
