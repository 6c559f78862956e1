// The lossless model of a device database: the whole file as a tree of records, each keeping its
// own bytes, so that whatever the library does not change is written back exactly. A parsed
// record refers to its bytes in the image it was read from (RecordBytes) and copies them only
// when they change; serialising copies every run of unchanged records as one block.
//
// How the tree looks
//   mhbd (Kind::Database)          children: the data sets, in file order
//     mhsd (Kind::DataSet)         one child: its list, or an Opaque body for a type the library
//                                  does not know (written back as it stands)
//       mhlt/mhlp/mhla/mhli (Kind::List)   children: tracks / playlists / albums / artists
//         mhit (Kind::Track)       children: its string records
//         mhyp (Kind::Playlist)    children: its string records first, then its items
//           mhip (Kind::Item)      children: its string records
//         mhia (Kind::Album), mhii (Kind::Artist)   children: their string records
//   mhod (Kind::String)            a leaf: `header` holds the whole record
//
// Every record keeps `header` (its own headerLength bytes, unknown fields and all) and `tail`
// (bytes found after its last counted child, inside its length: padding or records past a count,
// kept as found). Serialize() recomputes from the tree, and only from it, the fields that
// describe the tree: every total length, the mhbd data set count, the list counts, the string
// counts of tracks, items, albums and artists, and a playlist's string and item counts (counted
// by the kinds of its children). Every other byte comes from `header`.
//
// For the writer: mutate the tree, then serialise. Insert or erase tracks in the track list's
// `children`, items in a playlist's `children` (after its strings), string records in a track's
// `children`; build new records with MakeRecord / MakeTextString and set header fields with
// SetU32 and friends. Nothing needs patching by hand: lengths and counts follow the tree. Keep a
// playlist's strings before its items, as the device reads them. Read through const records (U32
// and friends, or a const `header`): a mutable access copies the record's bytes even when it only
// reads, and a copied record is written out on its own rather than within its neighbours' block.
//
// ParseDatabase is pure (bytes in, allocating per record, never per byte) and bounded: it refuses
// (a damaged database) an image whose header's total length is not the image's size, any record
// whose tag is not the one its place calls for, whose header is too short for the fields read or
// longer than the record, or that does not lie inside its parent, and any count that its records do
// not fill.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "itdb/buffer.h"
#include "itdb/record_bytes.h"

namespace halyard::itdb::model {

enum class Kind : std::uint8_t {
  Database,  // mhbd
  DataSet,   // mhsd
  List,      // mhlt, mhlp, mhla, mhli
  Track,     // mhit
  Playlist,  // mhyp
  Item,      // mhip
  Album,     // mhia
  Artist,    // mhii
  String,    // mhod
  Opaque,    // a data set's body of a type the library does not read
};

struct Record {
  Kind kind = Kind::Opaque;
  RecordBytes header;  // the record's own header bytes (String and Opaque: all of its bytes)
  std::vector<Record> children;
  RecordBytes tail;  // after the last counted child, inside the record's length
  // Items of old databases: the item's length covers its header alone and its string records
  // follow it inside the playlist. Kept so that such a database writes back as it was.
  bool stringsOutside = false;

  // The four letters at the start of `header` as a little-endian integer (0 when too short).
  [[nodiscard]] std::uint32_t tag() const;

  // Little-endian fields of `header`; none past its end.
  [[nodiscard]] std::optional<std::uint8_t> U8(std::size_t offset) const;
  [[nodiscard]] std::optional<std::uint16_t> U16(std::size_t offset) const;
  [[nodiscard]] std::optional<std::uint32_t> U32(std::size_t offset) const;
  [[nodiscard]] std::optional<std::uint64_t> U64(std::size_t offset) const;
  // Stores into `header`; false (nothing stored) when the field lies past its end.
  bool SetU8(std::size_t offset, std::uint8_t value);
  bool SetU16(std::size_t offset, std::uint16_t value);
  bool SetU32(std::size_t offset, std::uint32_t value);
  bool SetU64(std::size_t offset, std::uint64_t value);

  // The size this record takes when serialised.
  [[nodiscard]] std::size_t SerializedSize() const;
};

struct Database {
  Record root;  // Kind::Database
};

// The model of `image`; none when the image is damaged (above). The records refer to a copy of
// the image made here.
[[nodiscard]] std::optional<Database> ParseDatabase(std::span<const std::byte> image);
// The same, the records referring to `image`'s own bytes, which must not change from here on
// (the model keeps them alive, the buffer itself may go).
[[nodiscard]] std::optional<Database> ParseDatabase(const Buffer& image);

// The file for `database`, lengths and counts recomputed; none when a record's header is too
// short for a field that must be written or the file would reach 4 GiB.
[[nodiscard]] std::optional<Bytes> Serialize(const Database& database);

// Data set types the library reads.
namespace data_set {
inline constexpr std::uint32_t kTracks = 1;
inline constexpr std::uint32_t kPlaylists = 2;
inline constexpr std::uint32_t kPodcasts = 3;
inline constexpr std::uint32_t kAlbums = 4;
inline constexpr std::uint32_t kSmartPlaylists = 5;
inline constexpr std::uint32_t kArtists = 8;
}  // namespace data_set

// The data set's type (mhsd offset 12).
[[nodiscard]] std::uint32_t DataSetType(const Record& dataSet);
// The list a data set holds; null for an opaque body.
[[nodiscard]] Record* ListOf(Record& dataSet);
[[nodiscard]] const Record* ListOf(const Record& dataSet);
// The first data set of `type`; null when there is none.
[[nodiscard]] Record* FindDataSet(Database& database, std::uint32_t type);
[[nodiscard]] const Record* FindDataSet(const Database& database, std::uint32_t type);
// The list of the first data set of `type`; null when there is none.
[[nodiscard]] Record* FindList(Database& database, std::uint32_t type);
[[nodiscard]] const Record* FindList(const Database& database, std::uint32_t type);

// The track list (mhlt of the type-1 data set), whose children are the tracks; null when the
// database has none.
[[nodiscard]] inline const Record* TrackList(const Database& database) {
  return FindList(database, data_set::kTracks);
}
[[nodiscard]] inline Record* TrackList(Database& database) {
  return FindList(database, data_set::kTracks);
}

// A playlist's string records and items, as the two runs of its children.
[[nodiscard]] std::span<const Record> PlaylistStrings(const Record& playlist);
[[nodiscard]] std::span<const Record> PlaylistItems(const Record& playlist);
// Where a playlist's items begin in its children (after its strings).
[[nodiscard]] std::size_t FirstItemIndex(const Record& playlist);
// True for the master playlist (mhyp offset 20 is 1).
[[nodiscard]] bool IsMaster(const Record& playlist);

// A string record's type (mhod offset 12); 0 for a record too short to say.
[[nodiscard]] std::uint32_t StringType(const Record& string);
// The text of a string record of a text type (UTF-16LE, or UTF-8 when its encoding field says
// 2), as UTF-16; none when its text does not lie inside it.
[[nodiscard]] std::optional<std::u16string> TextOf(const Record& string);
// The same for a string record's bytes.
[[nodiscard]] std::optional<std::u16string> TextOf(std::span<const std::byte> string);
// The text of the last of `record`'s string children of `type` (a later record of a type
// replaces an earlier one, as the device reads them); empty when there is none.
[[nodiscard]] std::u16string ChildText(const Record& record, std::uint32_t type);

// A new record of `kind` with a zeroed header of `headerLength` bytes, `tag` and the header
// length set (lengths and counts are filled in when serialised).
[[nodiscard]] Record MakeRecord(Kind kind, std::uint32_t tag, std::uint32_t headerLength);
// A new text string record of `type` holding `text` (UTF-16LE), as the device software writes
// them: a 24-byte header, encoding 1, the byte length, 1, 0, then the text without a terminator.
[[nodiscard]] Record MakeTextString(std::uint32_t type, std::u16string_view text);

}  // namespace halyard::itdb::model
