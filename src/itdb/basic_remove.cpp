#include "itdb/basic_remove.h"

#include <algorithm>
#include <new>
#include <utility>

#include "itdb/basic_writers_common.h"
#include "itdb/layout.h"
#include "text/little_endian.h"

namespace halyard::itdb::basic {
namespace {

using model::Kind;
using model::Record;

std::int32_t I32At(const Record& record, std::size_t offset) {
  return static_cast<std::int32_t>(record.U32(offset).value_or(0));
}

// A sort index with one entry fewer, reset to database order; bytes after the old entries are
// carried over. `oldCount` is the track count before the deletion (one at least).
void CutSortIndex(Record& string, std::size_t oldCount) {
  const model::RecordBytes& old = std::as_const(string).header;
  const std::size_t oldEnd = mhod::kSortEntries + mhod::kSortEntrySize * oldCount;
  model::Bytes cut(old.begin(), old.begin() + mhod::kSortEntries);
  cut.resize(oldEnd - mhod::kSortEntrySize);
  for (std::size_t position = 0; position + 1 < oldCount; ++position) {
    (void)PutU32LE(cut, mhod::kSortEntries + mhod::kSortEntrySize * position,
                   static_cast<std::uint32_t>(position));
  }
  cut.insert(cut.end(), old.begin() + oldEnd, old.end());
  const std::uint32_t entries = std::as_const(string).U32(mhod::kEntryCount).value_or(0);
  string.header = std::move(cut);
  string.SetU32(mhod::kEntryCount, entries - 1);
}

// Takes the playlist's items for `trackId` out; with `cutIndexes` (the master playlist after its
// track record went) every later sort index also loses one entry.
void RemoveFromPlaylist(Record& playlist, std::int32_t trackId, bool cutIndexes,
                        std::size_t oldCount) {
  if (cutIndexes) {
    const std::size_t strings = model::FirstItemIndex(playlist);
    for (std::size_t i = mhyp::kLeadingStrings; i < strings; ++i) {
      if (KindOfIndex(std::as_const(playlist).children[i]) == IndexKind::SortIndex) {
        CutSortIndex(playlist.children[i], oldCount);
      }
    }
  }
  std::erase_if(playlist.children, [trackId](const Record& child) {
    return child.kind == Kind::Item && I32At(child, mhip::kTrackId) == trackId;
  });
}

void Remove(std::span<const std::byte> image, std::int32_t trackId, Removed& removed) {
  auto database = model::ParseDatabase(image);
  if (!database) return;
  const auto layout = CheckLayout(*database, SortIndexRule::OneEntryPerTrack);
  if (!layout) return;
  removed.result = Result::NotBuilt;

  Record& tracks = ListAt(*database, layout->trackList);
  const std::size_t oldCount = tracks.children.size();
  const auto track = std::find_if(
      tracks.children.begin(), tracks.children.end(),
      [trackId](const Record& record) { return I32At(record, mhit::kUniqueId) == trackId; });
  const bool trackRemoved = track != tracks.children.end();
  if (trackRemoved) tracks.children.erase(track);

  Record& playlists = ListAt(*database, layout->playlists);
  for (std::size_t i = 0; i < playlists.children.size(); ++i) {
    RemoveFromPlaylist(playlists.children[i], trackId, i == 0 && trackRemoved, oldCount);
  }
  RemakePlaylistCopy(*database, *layout);
  // Only the data sets are written back.
  database->root.tail.clear();

  // What is written must be a database this code would rewrite again.
  if (!CheckLayout(*database, SortIndexRule::OneEntryPerTrack)) {
    removed.result = Result::Damaged;
    return;
  }
  auto bytes = model::Serialize(*database);
  if (!bytes) return;
  removed.image = std::move(*bytes);
  removed.remaining = std::move(database);
  removed.result = Result::Done;
}

}  // namespace

Removed RemoveTrack(std::span<const std::byte> image, std::int32_t trackId) {
  Removed removed;
  try {
    Remove(image, trackId, removed);
  } catch (const std::bad_alloc&) {
    removed = Removed{Result::NotBuilt, {}, std::nullopt};
  }
  return removed;
}

}  // namespace halyard::itdb::basic
