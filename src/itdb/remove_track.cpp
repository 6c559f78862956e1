#include "itdb/remove_track.h"

#include <optional>

#include "itdb/database_map.h"
#include "itdb/layout.h"

namespace halyard::itdb {
namespace {

class Rebuild {
 public:
  Rebuild(std::span<const std::byte> image, const DatabaseMap& map, std::int32_t trackId)
      : image_(image),
        map_(map),
        trackId_(trackId),
        // Removing only shrinks, but the second playlist data set is remade from the first,
        // which may be the longer of the two.
        out_(image.size() + map.playlists.totalLength()) {}

  RemovedImage Run() {
    if (!out_.ok()) return {RemoveResult::NoMemory, Buffer()};
    copy(0, map_.header.headerLength);
    if (map_.albumList) copy(map_.albumList->start(), map_.albumList->end());
    const bool removed = CopyTrackList();
    const std::size_t setStart = out_.size();
    if (!CopyPlaylists(removed)) return {RemoveResult::Damaged, Buffer()};
    if (map_.playlistCopy) {
      const std::size_t setEnd = out_.size();
      if (!out_.ok()) return {RemoveResult::NoMemory, Buffer()};
      const std::size_t copyStart = out_.Append(out_.bytes().subspan(setStart, setEnd - setStart));
      out_.SetU32LE(copyStart + mhsd::kDataSetType, mhsd::kPlaylistCopyType);
    }
    out_.SetU32LE(record::kTotalLength, static_cast<std::uint32_t>(out_.size()));
    Buffer rebuilt = out_.Finish();
    if (rebuilt.empty()) return {RemoveResult::NoMemory, Buffer()};
    return {RemoveResult::Done, std::move(rebuilt)};
  }

 private:
  void copy(std::size_t from, std::size_t to) { out_.Append(image_.subspan(from, to - from)); }
  void copy(const Record& record) { copy(record.start(), record.end()); }

  // The track list without the track's record; true when there was one.
  bool CopyTrackList() {
    const Record& list = map_.trackList;
    ChildCursor tracks(list.bytes, map_.trackListHeader.end() - list.start());
    std::optional<Record> found;
    for (std::int32_t i = 0; i < map_.trackListHeader.count && !found; ++i) {
      const auto track = tracks.Next(mhit::kTag, mhit::kMinHeader);
      if (track && track->bytes.I32LE(mhit::kUniqueId) == trackId_) found = track;
    }
    if (!found) {
      copy(list);
      return false;
    }
    const std::size_t at = out_.size();
    copy(list.start(), found->start());
    copy(found->end(), list.end());
    out_.AddToI32LE(at + record::kTotalLength, -std::int64_t{found->totalLength()});
    out_.AddToI32LE(at + (map_.trackListHeader.start() - list.start()) + mhlt::kTrackCount, -1);
    return true;
  }

  bool CopyPlaylists(bool trackRemoved) {
    const Record& set = map_.playlists;
    const std::size_t setAt = out_.size();
    copy(set.start(), map_.playlistListHeader.end());
    std::int64_t setShrink = 0;
    std::size_t offset = map_.playlistListHeader.end() - set.start();
    for (std::int32_t i = 0; i < map_.playlistListHeader.count; ++i) {
      const auto playlist = ReadPlaylist(set.bytes, offset);
      if (!playlist) return false;
      setShrink += CopyPlaylist(*playlist, i == 0 && trackRemoved);
      offset += playlist->record.totalLength();
    }
    out_.AddToI32LE(setAt + record::kTotalLength, -setShrink);
    return true;
  }

  // Copies one playlist without its items for the track; with `cutIndexes` (the master playlist
  // after its track record went) every sort index also loses one entry. Returns the bytes left out.
  std::int64_t CopyPlaylist(const Playlist& playlist, bool cutIndexes) {
    const Record& record = playlist.record;
    const std::size_t at = out_.size();
    copy(record.start(), record.childStart());
    std::int64_t shrink = 0;
    ChildCursor strings(record.bytes, record.headerLength);
    for (std::int32_t i = 0; i < playlist.stringCount; ++i) {
      const auto string = strings.NextString();
      if (!string) {  // the map has walked these; cannot happen
        out_.Fail();
        return 0;
      }
      if (cutIndexes && i >= mhyp::kLeadingStrings &&
          KindOfIndex(*string) == IndexKind::SortIndex) {
        CopyCutSortIndex(*string);
        shrink += mhod::kSortEntrySize;
      } else {
        copy(*string);
      }
    }
    std::int32_t removedItems = 0;
    ChildCursor items(record.bytes, playlist.itemsStart - record.start());
    for (std::int32_t i = 0; i < playlist.itemCount; ++i) {
      const auto item = items.Next(mhip::kTag, mhip::kMinHeader);
      if (!item) {
        out_.Fail();
        return 0;
      }
      if (item->bytes.I32LE(mhip::kTrackId) == trackId_) {
        shrink += item->totalLength();
        ++removedItems;
      } else {
        copy(*item);
      }
    }
    out_.AddToI32LE(at + record::kTotalLength, -shrink);
    out_.AddToI32LE(at + mhyp::kItemCount, -removedItems);
    return shrink;
  }

  // A sort index with one entry fewer, reset to database order; bytes after the old entries are
  // carried over.
  void CopyCutSortIndex(const Record& string) {
    const std::size_t at = out_.size();
    copy(string.start(), string.start() + mhod::kSortEntries);
    const auto oldCount = static_cast<std::uint32_t>(map_.trackListHeader.count);
    for (std::uint32_t position = 0; position + 1 < oldCount; ++position) {
      out_.AppendU32LE(position);
    }
    copy(string.start() + mhod::kSortEntries + std::size_t{mhod::kSortEntrySize} * oldCount,
         string.end());
    out_.AddToI32LE(at + record::kTotalLength, -std::int64_t{mhod::kSortEntrySize});
    out_.AddToI32LE(at + mhod::kEntryCount, -1);
  }

  std::span<const std::byte> image_;
  const DatabaseMap& map_;
  std::int32_t trackId_;
  ImageWriter out_;
};

}  // namespace

RemovedImage RemoveTrack(std::span<const std::byte> image, std::int32_t trackId) {
  const auto map = MapDatabase(ByteView(image), SortIndexRule::OneEntryPerTrack);
  if (!map) return {RemoveResult::Damaged, Buffer()};
  RemovedImage removed = Rebuild(image, *map, trackId).Run();
  // What is written must be a database this code would rewrite again.
  if (removed.result == RemoveResult::Done &&
      !MapDatabase(ByteView(removed.image.bytes()), SortIndexRule::OneEntryPerTrack)) {
    return {RemoveResult::Damaged, Buffer()};
  }
  return removed;
}

}  // namespace halyard::itdb
