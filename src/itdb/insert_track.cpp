#include "itdb/insert_track.h"

#include <limits>
#include <utility>

#include "itdb/buffer.h"
#include "itdb/layout.h"
#include "itdb/track_builder.h"

namespace halyard::itdb {
namespace {

struct NewRecords {
  Buffer albumItem;  // empty without an album list
  Buffer track;
  Buffer item;
};

// The new image: the old one with the new records spliced in and the lengths and counts on
// their way grown, in one forward pass of block copies. Empty when memory cannot be had.
Buffer Assemble(std::span<const std::byte> image, const InsertionPoints& points,
                const NewRecords& records) {
  const DatabaseMap& map = points.map;
  const MasterPlaylist& master = map.master;
  const Record& masterRecord = master.playlist.record;
  const std::int64_t trackLength = static_cast<std::int64_t>(records.track.size());
  const std::int64_t growth = std::int64_t{mhip::kSize} +
                              std::int64_t{mhod::kSortEntrySize} * master.sortIndexes +
                              std::int64_t{mhod::kJumpEntrySize} * master.jumpTables;
  const std::uint64_t capacity = image.size() + records.albumItem.size() + records.track.size() +
                                 map.playlists.totalLength() +
                                 2 * static_cast<std::uint64_t>(growth);
  if (capacity > std::numeric_limits<std::uint32_t>::max()) return Buffer();

  ImageWriter out(static_cast<std::size_t>(capacity));
  const auto copy = [&](std::size_t from, std::size_t to) {
    out.Append(image.subspan(from, to - from));
  };

  // Header, album list (gaining the album item last) and track list.
  std::size_t shift = 0;  // how far the track list has moved
  if (map.albumList) {
    copy(0, map.trackList.start());
    out.Append(records.albumItem.bytes());
    out.AddToI32LE(map.albumList->start() + record::kTotalLength, mhia::kSize);
    out.AddToI32LE(map.albumListHeader + mhla::kAlbumCount, 1);
    copy(map.trackList.start(), map.trackList.end());
    shift = records.albumItem.size();
  } else {
    copy(0, map.trackList.end());
  }
  out.AddToI32LE(map.trackList.start() + shift + record::kTotalLength, trackLength);
  out.AddToI32LE(map.trackListHeader.start() + shift + mhlt::kTrackCount, 1);
  out.Append(records.track.bytes());

  // First playlist data set: through the master playlist's two leading string records.
  const std::size_t setStart = out.size();
  const std::size_t setShift = setStart - map.playlists.start();
  copy(map.playlists.start(), master.thirdString);
  out.AddToI32LE(map.playlists.start() + setShift + record::kTotalLength, growth);
  out.AddToI32LE(masterRecord.start() + setShift + record::kTotalLength, growth);
  out.AddToI32LE(masterRecord.start() + setShift + mhyp::kItemCount, 1);

  // Every later sort index and jump table gains an entry for the new track's position.
  const auto position = static_cast<std::uint32_t>(map.trackListHeader.count);
  ChildCursor strings(masterRecord.bytes, master.thirdString - masterRecord.start());
  for (std::int32_t i = mhyp::kLeadingStrings; i < master.playlist.stringCount; ++i) {
    const auto string = strings.NextString();
    if (!string) return Buffer();  // the map has walked these; cannot happen
    const std::size_t at = out.Append(string->bytes.bytes());
    const IndexKind kind = KindOfIndex(*string);
    if (kind == IndexKind::Carried) continue;
    if (kind == IndexKind::JumpTable) {
      out.AppendU32LE(0);
      out.AppendU32LE(0);
      out.AppendU32LE(position);
      out.AddToI32LE(at + record::kTotalLength, mhod::kJumpEntrySize);
    } else {
      out.AppendU32LE(position);
      out.AddToI32LE(at + record::kTotalLength, mhod::kSortEntrySize);
      out.AddToI32LE(at + mhod::kEntryCount, 1);
    }
  }
  copy(master.playlist.itemsStart, masterRecord.end());
  out.Append(records.item.bytes());

  if (!map.playlistCopy) {
    copy(masterRecord.end(), image.size());
  } else {
    // The rest of the first playlist data set, then a copy of it as it now stands in place of
    // the second; whatever the old second held that the first did not is dropped.
    copy(masterRecord.end(), map.playlists.end());
    const std::size_t setEnd = out.size();
    if (!out.ok()) return Buffer();
    const std::size_t copyStart = out.Append(out.bytes().subspan(setStart, setEnd - setStart));
    out.SetU32LE(copyStart + mhsd::kDataSetType, mhsd::kPlaylistCopyType);
  }
  out.SetU32LE(record::kTotalLength, static_cast<std::uint32_t>(out.size()));
  return out.Finish();
}

}  // namespace

InsertedImage InsertTrack(std::span<const std::byte> image, const TrackDescription& track) {
  InsertedImage inserted;
  const auto points = FindInsertionPoints(image);
  if (!points) return inserted;
  inserted.newId = points->newId;
  inserted.result = InsertResult::NotBuilt;

  const bool withAlbumList = points->map.albumList.has_value();
  NewRecords records;
  if (withAlbumList) {
    records.albumItem = BuildAlbumItem(points->newId);
    if (records.albumItem.empty()) return inserted;
  }
  records.track = BuildTrackRecord(track, points->newId, withAlbumList);
  records.item = BuildPlaylistItem(points->newId);
  if (records.track.empty() || records.item.empty()) return inserted;

  Buffer rebuilt = Assemble(image, *points, records);
  // What is written must be a database this code would rewrite again.
  if (rebuilt.empty() || !MapDatabase(ByteView(rebuilt.bytes()), SortIndexRule::AtLeastHeader)) {
    return inserted;
  }
  inserted.result = InsertResult::Done;
  inserted.image = std::move(rebuilt);
  return inserted;
}

}  // namespace halyard::itdb
