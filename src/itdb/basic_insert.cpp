#include "itdb/basic_insert.h"

#include <algorithm>
#include <new>
#include <utility>

#include "itdb/basic_writers_common.h"
#include "itdb/layout.h"
#include "text/little_endian.h"

namespace halyard::itdb::basic {
namespace {

using model::Record;

std::uint32_t UniqueId(const Record& track) {
  return track.U32(mhit::kUniqueId).value_or(0);
}

// The last track's identifier + 1, unless another track has it; then the largest + 1.
std::uint32_t ChooseId(const Record& tracks) {
  if (tracks.children.empty()) return 1;
  std::uint32_t largest = 0;
  for (const Record& track : tracks.children) largest = std::max(largest, UniqueId(track));
  const std::uint32_t next = UniqueId(tracks.children.back()) + 1;
  // Above the largest identifier nobody can have it; at or below it, look.
  if (next > largest) return next;
  for (const Record& track : tracks.children) {
    if (UniqueId(track) == next) return largest + 1;
  }
  return next;
}

void AppendU32(model::RecordBytes& bytes, std::uint32_t value) {
  const std::size_t at = bytes.size();
  bytes.resize(at + 4);
  (void)PutU32LE(bytes.Mutable(), at, value);
}

// Every later sort index and jump table of the master playlist gains an entry for `position`.
void GrowIndexes(Record& master, std::uint32_t position) {
  const std::size_t strings = model::FirstItemIndex(master);
  for (std::size_t i = mhyp::kLeadingStrings; i < strings; ++i) {
    Record& string = master.children[i];
    const IndexKind kind = KindOfIndex(std::as_const(string));
    if (kind == IndexKind::Carried) continue;
    if (kind == IndexKind::JumpTable) {
      AppendU32(string.header, 0);
      AppendU32(string.header, 0);
      AppendU32(string.header, position);
    } else {
      const std::uint32_t entries = std::as_const(string).U32(mhod::kEntryCount).value_or(0);
      AppendU32(string.header, position);
      string.SetU32(mhod::kEntryCount, entries + 1);
    }
  }
}

void Insert(std::span<const std::byte> image, const TrackDescription& track, Inserted& inserted) {
  auto database = model::ParseDatabase(image);
  if (!database) return;
  const auto layout = CheckLayout(*database, SortIndexRule::AtLeastHeader);
  // The album item goes right after the album list's items, where nothing else may lie.
  if (!layout || (layout->albumList && !database->root.children[*layout->albumList].tail.empty())) {
    return;
  }
  Record& tracks = ListAt(*database, layout->trackList);
  const auto newId = static_cast<std::int32_t>(ChooseId(std::as_const(tracks)));
  inserted.newId = newId;
  inserted.result = Result::NotBuilt;

  const bool withAlbumList = layout->albumList.has_value();
  auto trackRecord = BuildTrackModelRecord(track, newId, withAlbumList);
  auto item = BuildPlaylistItemRecord(newId);
  if (!trackRecord || !item) return;
  if (withAlbumList) {
    auto album = BuildAlbumItemRecord(newId);
    if (!album) return;
    ListAt(*database, *layout->albumList).children.push_back(std::move(*album));
  }
  const auto position = static_cast<std::uint32_t>(tracks.children.size());
  tracks.children.push_back(std::move(*trackRecord));
  Record& master = ListAt(*database, layout->playlists).children.front();
  GrowIndexes(master, position);
  master.children.push_back(std::move(*item));
  RemakePlaylistCopy(*database, *layout);

  // What is written must be a database this code would rewrite again.
  if (!CheckLayout(*database, SortIndexRule::AtLeastHeader)) return;
  auto bytes = model::Serialize(*database);
  if (!bytes) return;
  inserted.image = std::move(*bytes);
  inserted.result = Result::Done;
}

}  // namespace

Inserted InsertTrack(std::span<const std::byte> image, const TrackDescription& track) {
  Inserted inserted;
  try {
    Insert(image, track, inserted);
  } catch (const std::bad_alloc&) {
    inserted.result = Result::NotBuilt;
    inserted.image.clear();
  }
  return inserted;
}

}  // namespace halyard::itdb::basic
