// What the two writers (insertion and deletion) need to know about a database before they
// rewrite it, found by one walk that checks every record they copy, patch or splice into.
//
// A database is rewritten only when the walk holds everywhere: the header's total length is the
// file's length; there are two to four data sets in the order album list (with four), track list,
// first playlist data set, second playlist data set (with three or four); every record carries
// the tag its position calls for and lies inside its parent; the track records fill the track
// list and the items of each playlist fill it after its string records, so that whatever is
// appended at the end of either lands right after the last record; the master playlist (the
// first playlist) has at least its two leading string records, and each later one that is a
// sort index holds its entry count. Anything else is a damaged database, which is never
// rewritten.
//
// Of the master playlist's later string records, type 53 is a jump table and type 52 a sort
// index. A record of any other type is a sort index only when it is laid out as one (its total
// length is the 72-byte header plus four bytes per entry, the entry count at offset 28); every
// other record, such as the 356-byte type 102 record the desktop software writes, is carried over
// byte for byte by both writers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "itdb/byte_view.h"
#include "itdb/database.h"
#include "itdb/records.h"

namespace halyard::itdb {

// A playlist (mhyp): its record and where its items begin, after its string records.
struct Playlist {
  Record record;
  std::int32_t stringCount = 0;
  std::int32_t itemCount = 0;
  std::size_t itemsStart = 0;  // image position
};

struct MasterPlaylist {
  Playlist playlist;
  std::size_t thirdString = 0;  // image position of its third string record (or of its items)
  std::int32_t sortIndexes = 0;
  std::int32_t jumpTables = 0;
  std::int32_t carried = 0;  // neither: copied as they are
};

struct DatabaseMap {
  DatabaseHeader header;
  std::optional<Record> albumList;  // mhsd; with four data sets
  std::size_t albumListHeader = 0;  // image position of its mhla
  Record trackList;                 // mhsd
  ListHeader trackListHeader;       // mhlt
  Record playlists;                 // mhsd of the first playlist data set
  ListHeader playlistListHeader;    // mhlp
  MasterPlaylist master;
  std::optional<Record> playlistCopy;  // mhsd of the second playlist data set
  std::uint32_t lastUniqueId = 0;      // of the last track record in database order
  std::uint32_t largestUniqueId = 0;   // unsigned
};

enum class SortIndexRule {
  AtLeastHeader,     // a sort index needs only its fields through the first entry's place
  OneEntryPerTrack,  // and its entry count is the track count, with room for the entries
};

// The map of `image`, or none when it is damaged (above) or of the later kind.
[[nodiscard]] std::optional<DatabaseMap> MapDatabase(const ByteView& image, SortIndexRule rule);

// The playlist at `offset` of `parent` with its string records and items checked (above).
[[nodiscard]] std::optional<Playlist> ReadPlaylist(const ByteView& parent, std::size_t offset);

enum class IndexKind : std::uint8_t { SortIndex, JumpTable, Carried };

// What a master playlist string record after the leading two is to the writers (above).
[[nodiscard]] IndexKind KindOfIndex(const Record& string);

}  // namespace halyard::itdb
