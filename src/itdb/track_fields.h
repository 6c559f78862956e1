// The fields of the records the extended writer creates or changes, beyond the few that the
// first writers use (layout.h): the whole track header as the device software of each era
// writes it, the string record types with their texts, the sort orders of the master playlist's
// indexes, and the album and artist items. Offsets are from the start of each record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "itdb/layout.h"

namespace halyard::itdb::fields {

// Track record (mhit).
namespace track {
inline constexpr std::size_t kUniqueId = mhit::kUniqueId;
inline constexpr std::size_t kVisible = mhit::kVisible;
inline constexpr std::size_t kFileType = mhit::kFileType;
inline constexpr std::size_t kCompilation = 30;  // 8-bit 0/1
inline constexpr std::size_t kRating = 31;       // 8-bit, stars x 20
inline constexpr std::size_t kModifiedTime = mhit::kModifiedTime;
inline constexpr std::size_t kFileSize = mhit::kFileSize;
inline constexpr std::size_t kDurationMs = mhit::kDurationMs;
inline constexpr std::size_t kTrackNumber = 44;
inline constexpr std::size_t kTrackCount = 48;
inline constexpr std::size_t kYear = 52;
inline constexpr std::size_t kBitRate = mhit::kBitRate;
inline constexpr std::size_t kSampleRate = 60;  // Hz x 65536
inline constexpr std::size_t kPlayCount = 80;
inline constexpr std::size_t kLastPlayed = 88;  // seconds since 1904-01-01
inline constexpr std::size_t kDiscNumber = 92;
inline constexpr std::size_t kDiscCount = 96;
inline constexpr std::size_t kAddedTime = mhit::kAddedTime;
inline constexpr std::size_t kBookmarkMs = 108;
inline constexpr std::size_t kDbId = mhit::kDbId;  // 64-bit
inline constexpr std::size_t kAppRating = 121;     // 8-bit: the rating before the device's
inline constexpr std::size_t kBpm = 122;           // 16-bit
inline constexpr std::size_t kSampleRateFloat = mhit::kSampleRateFloat;
inline constexpr std::size_t kSkipCount = 156;
inline constexpr std::size_t kLastSkipped = 160;
inline constexpr std::size_t kDbIdCopy = mhit::kDbIdCopy;  // 64-bit, from 244-byte headers on
inline constexpr std::size_t kPlayedMark = 178;            // 8-bit: 1 once played
inline constexpr std::size_t kMediaKind = mhit::kMediaType;
inline constexpr std::size_t kAlbumId = mhit::kAlbumId;  // the album item's id (mhia offset 16)
inline constexpr std::size_t kArtistId = 480;            // the artist item's id (mhii offset 16)

// Header lengths the device software wrote as the database version grew: the header a new
// track gets when the database has no track to copy the length from.
struct HeaderEra {
  std::uint32_t fromVersion;  // mhbd version number
  std::uint32_t headerLength;
};
inline constexpr HeaderEra kHeaderEras[] = {
    {0x00, 0x9C},   // the first databases: 156 bytes
    {0x0C, 0xF4},   // from version 0x0c: 244
    {0x13, 0x148},  // from 0x13: 328
    {0x14, 0x184},  // from 0x14: 388
    {0x2B, 0x248},  // from 0x2b: 584
    {0x50, 0x270},  // from 0x50: 624
};

// The header length of a new track in a database of `version` with no track to copy it from.
[[nodiscard]] constexpr std::uint32_t HeaderLengthForVersion(std::uint32_t version) {
  std::uint32_t length = kHeaderEras[0].headerLength;
  for (const HeaderEra& era : kHeaderEras) {
    if (version >= era.fromVersion) length = era.headerLength;
  }
  return length;
}
}  // namespace track

// Database header (mhbd).
namespace database {
inline constexpr std::size_t kVersion = 16;
}  // namespace database

// Playlist (mhyp).
namespace playlist {
inline constexpr std::size_t kMasterFlag = 20;  // 8-bit: 1 on the master playlist
inline constexpr std::size_t kCreatedTime = 24;
inline constexpr std::size_t kPlaylistId = 28;     // 64-bit
inline constexpr std::size_t kStringCount16 = 40;  // 16-bit: its text records
inline constexpr std::size_t kPodcastFlag = 42;    // 16-bit: 1 on the podcasts playlist
// A new playlist copies the header length of its list's first; this when that one is too short.
inline constexpr std::uint32_t kHeaderSize = 0x6C;
}  // namespace playlist

// Playlist item (mhip), as the device software writes it: a 76-byte header and an item data
// record with the item's position.
namespace item {
inline constexpr std::size_t kTrackId = mhip::kTrackId;
inline constexpr std::size_t kTimeStamp = mhip::kTimeStamp;
inline constexpr std::uint32_t kHeaderSize = mhip::kHeaderSize;
}  // namespace item

// String record types (mhod offset 12).
namespace string_type {
inline constexpr std::uint32_t kTitle = 1;
inline constexpr std::uint32_t kLocation = 2;
inline constexpr std::uint32_t kAlbum = 3;
inline constexpr std::uint32_t kArtist = 4;
inline constexpr std::uint32_t kGenre = 5;
inline constexpr std::uint32_t kFileTypeDescription = 6;
inline constexpr std::uint32_t kComment = 8;
inline constexpr std::uint32_t kComposer = 12;
inline constexpr std::uint32_t kAlbumArtist = 22;
inline constexpr std::uint32_t kSortArtist = 23;
inline constexpr std::uint32_t kSortTitle = 27;
inline constexpr std::uint32_t kSortAlbum = 28;
inline constexpr std::uint32_t kSortComposer = 30;
inline constexpr std::uint32_t kSortIndex = 52;
inline constexpr std::uint32_t kJumpTable = 53;
inline constexpr std::uint32_t kSmartRules = 50;
inline constexpr std::uint32_t kSmartRuleList = 51;
inline constexpr std::uint32_t kItemData = 100;
// Album items' texts and the artist item's name.
inline constexpr std::uint32_t kAlbumItemAlbum = 200;
inline constexpr std::uint32_t kAlbumItemArtist = 201;
inline constexpr std::uint32_t kAlbumItemSortArtist = 202;
inline constexpr std::uint32_t kArtistItemName = 300;
}  // namespace string_type

// Sort index (string type 52): the sort order, the entry count, then one track position each.
namespace sort_index {
inline constexpr std::size_t kSortType = 24;
inline constexpr std::size_t kEntryCount = mhod::kEntryCount;
inline constexpr std::size_t kEntries = mhod::kSortEntries;  // 72
inline constexpr std::uint32_t kEntrySize = 4;
}  // namespace sort_index

// Jump table (string type 53): the sort order, the entry count, then per letter group the
// letter (16-bit, 16 bits of zero), the group's first place in the index and its length.
namespace jump_table {
inline constexpr std::size_t kSortType = 24;
inline constexpr std::size_t kEntryCount = 28;
inline constexpr std::size_t kEntries = 40;
inline constexpr std::uint32_t kEntrySize = 12;
}  // namespace jump_table

// The orders of the sort indexes and jump tables.
namespace sort_type {
inline constexpr std::uint32_t kTitle = 0x03;
inline constexpr std::uint32_t kAlbum = 0x04;
inline constexpr std::uint32_t kArtist = 0x05;
inline constexpr std::uint32_t kGenre = 0x07;
inline constexpr std::uint32_t kComposer = 0x12;
}  // namespace sort_type

// Album item (mhia) in the album list: its id, then its string records (album, artist, sort
// artist).
namespace album_item {
inline constexpr std::uint32_t kHeaderSize = mhia::kSize;  // 88
inline constexpr std::size_t kAlbumId = mhia::kAlbumId;
inline constexpr std::size_t kDbId = 20;  // 64-bit
inline constexpr std::size_t kConstant28 = mhia::kConstant28;
inline constexpr std::uint32_t kValue28 = mhia::kValue28;
}  // namespace album_item

// Artist item (mhii) in the artist list: its id, then its name.
namespace artist_item {
inline constexpr std::uint32_t kTag = FourCc("mhii", ByteOrder::LittleEndian);
inline constexpr std::uint32_t kHeaderSize = 80;
inline constexpr std::size_t kArtistId = 16;
inline constexpr std::size_t kDbId = 20;  // 64-bit
inline constexpr std::size_t kConstant28 = 28;
inline constexpr std::uint32_t kValue28 = 2;
}  // namespace artist_item

}  // namespace halyard::itdb::fields
