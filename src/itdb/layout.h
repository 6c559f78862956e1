// The iTunesDB record layout as this library reads and writes it: every field offset, minimum
// header length and constant in one place, by name, one namespace per record. The track header
// holds every field the writers create or change, as the device software of each era writes it.
//
// The file is a tree of records. Each record starts with a four-letter tag and its header length;
// most carry their total length (header and children) at offset 8, but the three list headers
// (mhla, mhlt, mhlp) hold the number of their children there instead. Children follow their
// parent's header back to back. All integers are little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

#include "text/four_cc.h"

namespace halyard::itdb {

// A tag is the little-endian integer its four letters make: "mhit" is 6D 68 69 74 -> 0x7469686D.

// Fields every record has.
namespace record {
inline constexpr std::size_t kTag = 0;           // four ASCII letters
inline constexpr std::size_t kHeaderLength = 4;  // the first child starts this far in
inline constexpr std::size_t kTotalLength = 8;   // the next sibling starts this far in
inline constexpr std::size_t kListCount = 8;     // list headers: number of children instead
// The smallest header that holds a tag, a header length and a total length or count.
inline constexpr std::uint32_t kMinHeader = 12;
// The list headers (mhla, mhli, mhlt, mhlp) as the desktop software writes them.
inline constexpr std::uint32_t kListHeaderSize = 92;
}  // namespace record

// Database header: the file's first record; its total length is the file's length.
namespace mhbd {
inline constexpr std::uint32_t kTag = FourCc("mhbd", ByteOrder::LittleEndian);
inline constexpr std::size_t kAlwaysOne = 12;
inline constexpr std::size_t kVersion = 16;       // the version of the software that wrote it
inline constexpr std::size_t kDataSetCount = 20;  // number of data sets; never changed
inline constexpr std::size_t kDatabaseId = 24;    // 64-bit
inline constexpr std::size_t kPlatform = 32;      // 16-bit
inline constexpr std::size_t kLanguage = 70;      // two letters
inline constexpr std::size_t kPersistentId = 72;  // 64-bit
inline constexpr std::uint32_t kMinHeader = 24;   // through dataSetCount
// The header the desktop software writes, with room for the signature fields.
inline constexpr std::uint32_t kHeaderSize = 244;
// The signature fields that desktop software fills for devices that need one.
inline constexpr std::size_t kHashingScheme = 48;  // 16-bit: 0 none, 1 hash58, 2 hash72, 3 hashAB
inline constexpr std::size_t kHash58 = 88;
inline constexpr std::size_t kHash58Size = 20;
inline constexpr std::size_t kHash72 = 114;
inline constexpr std::size_t kHash72Size = 46;
inline constexpr std::size_t kHashAb = 171;
inline constexpr std::size_t kHashAbSize = 57;
}  // namespace mhbd

// Data set: album list, track list or playlist list, with its list header as first child.
namespace mhsd {
inline constexpr std::uint32_t kTag = FourCc("mhsd", ByteOrder::LittleEndian);
inline constexpr std::size_t kDataSetType = 12;   // kind; written 2 on the playlist copy
inline constexpr std::uint32_t kMinHeader = 16;   // through dataSetType
inline constexpr std::uint32_t kHeaderSize = 96;  // as the desktop software writes it
inline constexpr std::int32_t kPlaylistCopyType = 2;
}  // namespace mhsd

// Album list header; its children are album items.
namespace mhla {
inline constexpr std::uint32_t kTag = FourCc("mhla", ByteOrder::LittleEndian);
inline constexpr std::size_t kAlbumCount = record::kListCount;
}  // namespace mhla

// Album item in the album list: an 88-byte header with its id, then its string records (album,
// artist, sort artist); the first writers make it without any.
namespace mhia {
inline constexpr std::uint32_t kTag = FourCc("mhia", ByteOrder::LittleEndian);
inline constexpr std::size_t kStringCount = 12;
inline constexpr std::size_t kAlbumId = 16;     // the first writers: the new track's uniqueId
inline constexpr std::size_t kDbId = 20;        // 64-bit
inline constexpr std::size_t kConstant28 = 28;  // 2 in the items the device software makes
inline constexpr std::uint32_t kValue28 = 2;
inline constexpr std::uint32_t kSize = 88;
}  // namespace mhia

// Artist list header; its children are artist items.
namespace mhli {
inline constexpr std::uint32_t kTag = FourCc("mhli", ByteOrder::LittleEndian);
inline constexpr std::size_t kArtistCount = record::kListCount;
}  // namespace mhli

// Artist item in the artist list: its id, then its name.
namespace mhii {
inline constexpr std::uint32_t kTag = FourCc("mhii", ByteOrder::LittleEndian);
inline constexpr std::size_t kArtistId = 16;
inline constexpr std::size_t kDbId = 20;  // 64-bit
inline constexpr std::size_t kConstant28 = 28;
inline constexpr std::uint32_t kValue28 = 2;
inline constexpr std::uint32_t kHeaderSize = 80;
}  // namespace mhii

// Track list header; its children are track records.
namespace mhlt {
inline constexpr std::uint32_t kTag = FourCc("mhlt", ByteOrder::LittleEndian);
inline constexpr std::size_t kTrackCount = record::kListCount;
}  // namespace mhlt

// Track record, followed by its string records inside its total length.
namespace mhit {
inline constexpr std::uint32_t kTag = FourCc("mhit", ByteOrder::LittleEndian);
inline constexpr std::size_t kStringCount = 12;
inline constexpr std::size_t kUniqueId = 16;      // playlist items refer to the track by it
inline constexpr std::size_t kVisible = 20;       // 1: shown on the device
inline constexpr std::size_t kFileType = 24;      // four-character code, first letter highest
inline constexpr std::size_t kCompilation = 30;   // 8-bit 0/1
inline constexpr std::size_t kRating = 31;        // 8-bit, stars x 20
inline constexpr std::size_t kModifiedTime = 32;  // seconds since 1904
inline constexpr std::size_t kFileSize = 36;      // bytes of the media file
inline constexpr std::size_t kDurationMs = 40;    // play time
inline constexpr std::size_t kTrackNumber = 44;
inline constexpr std::size_t kTrackCount = 48;
inline constexpr std::size_t kYear = 52;
inline constexpr std::size_t kBitRate = 56;                      // kbit/s
inline constexpr std::size_t kSampleRate = 60;                   // Hz x 65536
inline constexpr std::size_t kSampleRateHigh = kSampleRate + 2;  // 16-bit: its high half, Hz
inline constexpr std::size_t kVolume = 64;                       // signed, -255..255
inline constexpr std::size_t kStartMs = 68;
inline constexpr std::size_t kStopMs = 72;
inline constexpr std::size_t kPlayCount = 80;
inline constexpr std::size_t kLastPlayed = 88;  // seconds since 1904
inline constexpr std::size_t kDiscNumber = 92;
inline constexpr std::size_t kDiscCount = 96;
inline constexpr std::size_t kAddedTime = 104;  // seconds since 1904
inline constexpr std::size_t kBookmarkMs = 108;
inline constexpr std::size_t kDbId = 112;                   // 64-bit
inline constexpr std::size_t kAppRating = 121;              // 8-bit: the rating before the device's
inline constexpr std::size_t kBpm = 122;                    // 16-bit
inline constexpr std::size_t kArtworkCount = 124;           // 16-bit: 1 with art
inline constexpr std::size_t kConstant124 = kArtworkCount;  // 0xFFFF0000: no art, then 0xFFFF
inline constexpr std::size_t kArtworkSize = 128;            // bytes of the source picture
inline constexpr std::size_t kSampleRateFloat = 136;        // float32 Hz
inline constexpr std::size_t kConstant144 = 144;            // 0x01000033
inline constexpr std::size_t kSkipCount = 156;
inline constexpr std::size_t kLastSkipped = 160;
inline constexpr std::size_t kHasArtwork = 164;           // byte: 1 yes, 2 no
inline constexpr std::size_t kConstant164 = kHasArtwork;  // 0x00010102: no art, then 1, 1, 0
inline constexpr std::size_t kSkipWhenShuffling = 165;    // 8-bit
inline constexpr std::size_t kRememberPosition = 166;     // 8-bit
inline constexpr std::size_t kDbIdCopy = 168;     // 64-bit, same as dbId, from 244-byte headers on
inline constexpr std::size_t kConstant176 = 176;  // 0x00020100
inline constexpr std::size_t kPlayedMark = 178;   // 8-bit: 1 once played
inline constexpr std::size_t kPregap = 184;
inline constexpr std::size_t kSampleCount = 188;  // 64-bit
inline constexpr std::size_t kPostgap = 200;
inline constexpr std::size_t kMediaType = 208;  // bits: 1 audio, 2 video, 4 podcast, 8 audiobook
inline constexpr std::size_t kGaplessData = 248;
inline constexpr std::size_t kExtendedFlag = 256;  // 16-bit 1, extended header only
inline constexpr std::size_t kGaplessAlbum = 258;  // 16-bit
inline constexpr std::size_t kAlbumId = 288;       // extended header only: the album item's id
inline constexpr std::size_t kImageId = 352;       // the cover image's id (its mhii's 16)
inline constexpr std::size_t kArtistId = 480;      // the artist item's id (mhii::kArtistId)
// The fields read from existing tracks end with fileType.
inline constexpr std::uint32_t kMinHeader = 28;
// Headers this library writes: without an album list, and the extended one with it.
inline constexpr std::uint32_t kHeaderSize = 244;
inline constexpr std::uint32_t kExtendedHeaderSize = 436;
inline constexpr std::uint32_t kStringRecordsWritten = 3;  // title, description, location

inline constexpr std::uint32_t kValueVisible = 1;
inline constexpr std::uint32_t kValue124 = 0xFFFF0000u;
inline constexpr std::uint32_t kValue144 = 0x01000033u;
inline constexpr std::uint32_t kValue164 = 0x00010102u;
inline constexpr std::uint32_t kValue176 = 0x00020100u;
inline constexpr std::uint16_t kValueExtendedFlag = 1;
inline constexpr std::uint16_t kSampleRateHz = 24000;               // every new track claims 24 kHz
inline constexpr std::uint32_t kSampleRateFloatBits = 0x46BB8000u;  // 24000.0f
inline constexpr std::uint32_t kMediaTypeAudio = 1;
inline constexpr std::uint32_t kMediaTypeVideo = 2;
inline constexpr std::uint32_t kMediaTypePodcast = 4;
inline constexpr std::uint32_t kMediaTypeAudiobook = 8;
inline constexpr std::uint8_t kValueHasArtwork = 1;
inline constexpr std::uint8_t kValueNoArtwork = 2;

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
}  // namespace mhit

// String record: a text, an item's data, or one of the master playlist's sort indexes and
// jump tables. The common header is the same for all of them.
namespace mhod {
inline constexpr std::uint32_t kTag = FourCc("mhod", ByteOrder::LittleEndian);
inline constexpr std::size_t kStringType = 12;
inline constexpr std::uint32_t kHeaderSize = 24;  // the common header as written
inline constexpr std::uint32_t kMinHeader = 16;   // through stringType

// Text form (types 1, 2, 6).
inline constexpr std::size_t kTextEncoding = 24;  // 1: UTF-16LE
inline constexpr std::size_t kStringLength = 28;  // bytes of text, no terminator
inline constexpr std::size_t kTextFlag = 32;      // 1 as written
inline constexpr std::size_t kText = 40;          // the text itself
inline constexpr std::uint32_t kTextHeaderSize = 40;
inline constexpr std::uint32_t kValueEncodingUtf16 = 1;
inline constexpr std::uint32_t kValueTextFlag = 1;

// Item data record written after each playlist item.
inline constexpr std::size_t kItemPosition = 24;  // written as 1
inline constexpr std::uint32_t kItemDataSize = 44;
inline constexpr std::uint32_t kValueItemPosition = 1;

// Sort index (type 52) and jump table (type 53): the sort order, the entry count, then the
// entries. The index has one int32 track position per track; the table per letter group the
// letter (16-bit, 16 bits of zero), the group's first place in the index and its length (the
// first writers' insertion appends one entry of 0, 0, the new track's position).
inline constexpr std::size_t kSortType = 24;
inline constexpr std::size_t kEntryCount = 28;
inline constexpr std::size_t kSortEntries = 72;
inline constexpr std::uint32_t kSortEntrySize = 4;
inline constexpr std::size_t kJumpEntries = 40;
inline constexpr std::uint32_t kJumpEntrySize = 12;
// Within a jump table's entry.
inline constexpr std::size_t kJumpLetter = 0;  // 16-bit
inline constexpr std::size_t kJumpStart = 4;
inline constexpr std::size_t kJumpLength = 8;

// String types (at kStringType).
inline constexpr std::uint32_t kTypeTitle = 1;
inline constexpr std::uint32_t kTypeLocation = 2;
inline constexpr std::uint32_t kTypeAlbum = 3;
inline constexpr std::uint32_t kTypeArtist = 4;
inline constexpr std::uint32_t kTypeGenre = 5;
inline constexpr std::uint32_t kTypeDescription = 6;  // the file type's description
inline constexpr std::uint32_t kTypeComment = 8;
inline constexpr std::uint32_t kTypeComposer = 12;
inline constexpr std::uint32_t kTypeAlbumArtist = 22;
inline constexpr std::uint32_t kTypeSortArtist = 23;
inline constexpr std::uint32_t kTypeSortTitle = 27;
inline constexpr std::uint32_t kTypeSortAlbum = 28;
inline constexpr std::uint32_t kTypeSortComposer = 30;
inline constexpr std::uint32_t kTypeSmartRules = 50;
inline constexpr std::uint32_t kTypeSmartRuleList = 51;
inline constexpr std::uint32_t kTypeSortIndex = 52;
inline constexpr std::uint32_t kTypeJumpTable = 53;
// A playlist item's position; in a playlist, its view settings (the device software shows a
// playlist without them as empty).
inline constexpr std::uint32_t kTypeItemData = 100;
inline constexpr std::uint32_t kViewSettingsSize = 648;
// Album items' texts and the artist item's name.
inline constexpr std::uint32_t kTypeAlbumItemAlbum = 200;
inline constexpr std::uint32_t kTypeAlbumItemArtist = 201;
inline constexpr std::uint32_t kTypeAlbumItemSortArtist = 202;
inline constexpr std::uint32_t kTypeArtistItemName = 300;
}  // namespace mhod

// The orders of the sort indexes and jump tables (mhod::kSortType).
namespace sort_type {
inline constexpr std::uint32_t kTitle = 0x03;
inline constexpr std::uint32_t kAlbum = 0x04;
inline constexpr std::uint32_t kArtist = 0x05;
inline constexpr std::uint32_t kGenre = 0x07;
inline constexpr std::uint32_t kComposer = 0x12;
}  // namespace sort_type

// Playlist list header; its children are playlists, the master playlist first.
namespace mhlp {
inline constexpr std::uint32_t kTag = FourCc("mhlp", ByteOrder::LittleEndian);
inline constexpr std::size_t kPlaylistCount = record::kListCount;
}  // namespace mhlp

// Playlist: its string records, then its items, inside its total length.
namespace mhyp {
inline constexpr std::uint32_t kTag = FourCc("mhyp", ByteOrder::LittleEndian);
inline constexpr std::size_t kStringCount = 12;
inline constexpr std::size_t kItemCount = 16;
inline constexpr std::size_t kMasterFlag = 20;  // 8-bit: 1 on the master playlist
inline constexpr std::size_t kCreatedTime = 24;
inline constexpr std::size_t kPlaylistId = 28;     // 64-bit
inline constexpr std::size_t kStringCount16 = 40;  // 16-bit: its text records
inline constexpr std::size_t kPodcastFlag = 42;    // 16-bit: 1 on the podcasts playlist
inline constexpr std::size_t kSortOrder = 44;      // 1: manual
inline constexpr std::uint32_t kMinHeader = 20;    // through itemCount
// A new playlist copies the header length of its list's first; this when that one is too short.
inline constexpr std::uint32_t kHeaderSize = 108;
// The master playlist's title and settings, carried over untouched by every rewrite.
inline constexpr std::int32_t kLeadingStrings = 2;
}  // namespace mhyp

// Playlist item: a 76-byte header and one item data record with the item's position, 120 bytes
// as written.
namespace mhip {
inline constexpr std::uint32_t kTag = FourCc("mhip", ByteOrder::LittleEndian);
inline constexpr std::size_t kStringCount = 12;
inline constexpr std::size_t kTrackId = 24;      // uniqueId of the track
inline constexpr std::size_t kTimeStamp = 28;    // seconds since 1904
inline constexpr std::uint32_t kMinHeader = 28;  // through trackId
inline constexpr std::uint32_t kHeaderSize = 76;
inline constexpr std::uint32_t kSize = kHeaderSize + mhod::kItemDataSize;  // 120
}  // namespace mhip

// File type codes: the letters and a space, the first letter in the most significant byte.
namespace file_type {
inline constexpr std::uint32_t kMp3 = FourCc("MP3 ", ByteOrder::BigEndian);
inline constexpr std::uint32_t kMp4 = FourCc("MP4 ", ByteOrder::BigEndian);
inline constexpr std::uint32_t kM4a = FourCc("M4A ", ByteOrder::BigEndian);
inline constexpr std::uint32_t kM4v = FourCc("M4V ", ByteOrder::BigEndian);
}  // namespace file_type

// Every time stamp written: 2006-03-11 10:47:50 in seconds since 1904-01-01.
inline constexpr std::uint32_t kFixedTimeStamp = 0xC0385B56u;
// The database id every new track carries in dbId and dbIdCopy.
inline constexpr std::uint64_t kFixedDbId = 0x08BE83FA71E54217ull;

// Data sets the library rewrites: the track list and the first playlist data set at least, then
// the second playlist data set and, first of all, the album list. More makes the later kind.
inline constexpr std::int32_t kMinRewritableDataSets = 2;
inline constexpr std::int32_t kMaxRewritableDataSets = 4;
// From this count on the first data set is the album list and the track list the second.
inline constexpr std::int32_t kAlbumListDataSets = 4;
inline constexpr std::int32_t kAlbumListDataSetsMax = 5;
// From this count on the second playlist data set is present.
inline constexpr std::int32_t kPlaylistCopyDataSets = 3;

// True when the first data set is the album list.
constexpr bool HasAlbumList(std::int32_t dataSetCount) {
  return dataSetCount == kAlbumListDataSets || dataSetCount == kAlbumListDataSetsMax;
}

// The later kind, which is read but never rewritten.
constexpr bool IsLaterKind(std::int32_t dataSetCount) {
  return dataSetCount > kMaxRewritableDataSets;
}

}  // namespace halyard::itdb
