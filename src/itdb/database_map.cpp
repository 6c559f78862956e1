#include "itdb/database_map.h"

#include "itdb/layout.h"

namespace halyard::itdb {
namespace {

// A count field of a record: present and not negative.
std::optional<std::int32_t> CountAt(const Record& record, std::size_t offset) {
  const auto count = record.bytes.I32LE(offset);
  if (!count || *count < 0) return std::nullopt;
  return count;
}

// Walks `count` string records from the child start of `owner`, each inside it; returns the
// image position where the last one ends.
std::optional<std::size_t> WalkStrings(const Record& owner, std::int32_t count) {
  ChildCursor strings(owner.bytes, owner.headerLength);
  for (std::int32_t i = 0; i < count; ++i) {
    if (!strings.NextString()) return std::nullopt;
  }
  return strings.position();
}

// A record (track or playlist item) with `stringCount` string records inside it.
bool CheckOwnStrings(const Record& owner, std::size_t countOffset) {
  const auto count = CountAt(owner, countOffset);
  return count && WalkStrings(owner, *count);
}

struct TrackIds {
  std::uint32_t last = 0;
  std::uint32_t largest = 0;
};

// The track records fill the data set after the list header.
std::optional<TrackIds> CheckTracks(const Record& dataSet, const ListHeader& list) {
  TrackIds ids;
  ChildCursor tracks(dataSet.bytes, list.end() - dataSet.start());
  for (std::int32_t i = 0; i < list.count; ++i) {
    const auto track = tracks.Next(mhit::kTag, mhit::kMinHeader);
    if (!track || !CheckOwnStrings(*track, mhit::kStringCount)) return std::nullopt;
    ids.last = *track->bytes.U32LE(mhit::kUniqueId);
    if (ids.last > ids.largest) ids.largest = ids.last;
  }
  if (tracks.position() != dataSet.end()) return std::nullopt;
  return ids;
}

// The master playlist's string records after the leading two: jump tables and sort indexes.
bool ClassifyIndexes(MasterPlaylist& master, std::int32_t trackCount, SortIndexRule rule) {
  const Playlist& playlist = master.playlist;
  ChildCursor strings(playlist.record.bytes, playlist.record.headerLength);
  for (std::int32_t i = 0; i < playlist.stringCount; ++i) {
    if (i == mhyp::kLeadingStrings) {
      master.thirdString = strings.position();
    }
    const auto string = strings.NextString();
    if (!string) return false;
    if (i < mhyp::kLeadingStrings) continue;
    const IndexKind kind = KindOfIndex(*string);
    if (kind == IndexKind::JumpTable) {
      ++master.jumpTables;
      continue;
    }
    if (kind == IndexKind::Carried) {
      ++master.carried;
      continue;
    }
    ++master.sortIndexes;
    if (string->totalLength() < mhod::kSortEntries) return false;
    const auto entries = string->bytes.I32LE(mhod::kEntryCount);
    if (!entries || *entries < 0) return false;
    if (rule == SortIndexRule::OneEntryPerTrack &&
        (*entries != trackCount ||
         !string->bytes.Contains(mhod::kSortEntries, std::size_t{mhod::kSortEntrySize} *
                                                         static_cast<std::size_t>(trackCount)))) {
      return false;
    }
  }
  if (playlist.stringCount <= mhyp::kLeadingStrings) {
    master.thirdString = playlist.itemsStart;
  }
  return true;
}

// The playlists fill the data set after the list header; the first is the master playlist.
std::optional<MasterPlaylist> CheckPlaylists(const Record& dataSet, const ListHeader& list,
                                             std::int32_t trackCount, SortIndexRule rule) {
  if (list.count < 1) return std::nullopt;
  MasterPlaylist master;
  std::size_t offset = list.end() - dataSet.start();
  for (std::int32_t i = 0; i < list.count; ++i) {
    const auto playlist = ReadPlaylist(dataSet.bytes, offset);
    if (!playlist) return std::nullopt;
    if (i == 0) master.playlist = *playlist;
    offset += playlist->record.totalLength();
  }
  if (dataSet.start() + offset != dataSet.end()) return std::nullopt;
  if (master.playlist.stringCount < mhyp::kLeadingStrings) {
    return std::nullopt;
  }
  if (!ClassifyIndexes(master, trackCount, rule)) return std::nullopt;
  return master;
}

}  // namespace

IndexKind KindOfIndex(const Record& string) {
  const auto type = string.bytes.U32LE(mhod::kStringType);
  if (type == mhod::kTypeJumpTable) return IndexKind::JumpTable;
  if (type == mhod::kTypeSortIndex) return IndexKind::SortIndex;
  const auto entries = string.bytes.U32LE(mhod::kEntryCount);
  const bool laidOutAsOne =
      entries && string.totalLength() >= mhod::kSortEntries &&
      string.totalLength() - mhod::kSortEntries == std::uint64_t{mhod::kSortEntrySize} * *entries;
  return laidOutAsOne ? IndexKind::SortIndex : IndexKind::Carried;
}

std::optional<Playlist> ReadPlaylist(const ByteView& parent, std::size_t offset) {
  const auto record = ReadRecord(parent, offset, mhyp::kTag, mhyp::kMinHeader);
  if (!record) return std::nullopt;
  const auto stringCount = CountAt(*record, mhyp::kStringCount);
  const auto itemCount = CountAt(*record, mhyp::kItemCount);
  if (!stringCount || !itemCount) return std::nullopt;
  const auto itemsStart = WalkStrings(*record, *stringCount);
  if (!itemsStart) return std::nullopt;
  ChildCursor items = ChildCursor(record->bytes, *itemsStart - record->start());
  for (std::int32_t i = 0; i < *itemCount; ++i) {
    const auto item = items.Next(mhip::kTag, mhip::kMinHeader);
    if (!item || !CheckOwnStrings(*item, mhip::kStringCount)) return std::nullopt;
  }
  if (items.position() != record->end()) return std::nullopt;
  return Playlist{*record, *stringCount, *itemCount, *itemsStart};
}

std::optional<DatabaseMap> MapDatabase(const ByteView& image, SortIndexRule rule) {
  DatabaseMap map;
  const auto header = ReadDatabaseHeader(image);
  if (!header || header->totalLength != image.size()) return std::nullopt;
  if (header->dataSetCount < kMinRewritableDataSets ||
      header->dataSetCount > kMaxRewritableDataSets) {
    return std::nullopt;
  }
  map.header = *header;

  ChildCursor dataSets(image, header->headerLength);
  if (HasAlbumList(header->dataSetCount)) {
    map.albumList = dataSets.Next(mhsd::kTag, mhsd::kMinHeader);
    if (!map.albumList) return std::nullopt;
    const auto albums =
        ReadListHeader(map.albumList->bytes, map.albumList->headerLength, mhla::kTag);
    if (!albums) return std::nullopt;
    map.albumListHeader = albums->start();
  }

  const auto trackList = dataSets.Next(mhsd::kTag, mhsd::kMinHeader);
  if (!trackList) return std::nullopt;
  const auto tracks = ReadListHeader(trackList->bytes, trackList->headerLength, mhlt::kTag);
  if (!tracks) return std::nullopt;
  const auto ids = CheckTracks(*trackList, *tracks);
  if (!ids) return std::nullopt;
  map.trackList = *trackList;
  map.trackListHeader = *tracks;
  map.lastUniqueId = ids->last;
  map.largestUniqueId = ids->largest;

  const auto playlists = dataSets.Next(mhsd::kTag, mhsd::kMinHeader);
  if (!playlists) return std::nullopt;
  const auto list = ReadListHeader(playlists->bytes, playlists->headerLength, mhlp::kTag);
  if (!list) return std::nullopt;
  const auto master = CheckPlaylists(*playlists, *list, tracks->count, rule);
  if (!master) return std::nullopt;
  map.playlists = *playlists;
  map.playlistListHeader = *list;
  map.master = *master;

  if (header->dataSetCount >= kPlaylistCopyDataSets) {
    map.playlistCopy = dataSets.Next(mhsd::kTag, mhsd::kMinHeader);
    if (!map.playlistCopy) return std::nullopt;
  }
  return map;
}

}  // namespace halyard::itdb
