// What the first writers (the basic add and delete) accept, read from the model of a database:
// they rewrite only the layout they have always rewritten, and refuse every other database as
// damaged before changing anything.
//
// That layout: two to four data sets, in the order album list (with four), track list, first
// playlist data set, second playlist data set (with three or four; it is remade from the first);
// the track list and the first playlist data set end with their last record, and so does every
// playlist of the first playlist data set; no item of theirs keeps its string records outside
// itself; the master playlist (the first playlist) has at least its two leading string records,
// and each later one that is a sort index holds its entry count.
//
// Of the master playlist's later string records, type 53 is a jump table and type 52 a sort
// index. A record of any other type is a sort index only when it is laid out as one (its total
// length is the 72-byte header plus four bytes per entry, the entry count at offset 28); every
// other record, such as the 356-byte type 102 record the desktop software writes, is carried over
// byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "itdb/database_model.h"

namespace halyard::itdb::basic {

// What a first writer's change gives.
enum class Result : std::uint8_t {
  Done,
  Damaged,   // the database is damaged or not of the layout above
  NotBuilt,  // memory could not be had, or the new records would not fit their fields
};

// Where the data sets are among the database's children.
struct Layout {
  std::optional<std::size_t> albumList;
  std::size_t trackList = 0;
  std::size_t playlists = 0;
  std::optional<std::size_t> playlistCopy;
};

enum class SortIndexRule : std::uint8_t {
  AtLeastHeader,     // a sort index needs only its fields through the first entry's place
  OneEntryPerTrack,  // and its entry count is the track count, with room for the entries
};

// The layout of `database`, or none when the first writers do not rewrite it (above).
[[nodiscard]] std::optional<Layout> CheckLayout(const model::Database& database,
                                                SortIndexRule rule);

enum class IndexKind : std::uint8_t { SortIndex, JumpTable, Carried };

// What a master playlist string record after the leading two is to the first writers (above).
[[nodiscard]] IndexKind KindOfIndex(const model::Record& string);

// The list of the data set at `index` of the database (checked by CheckLayout).
[[nodiscard]] model::Record& ListAt(model::Database& database, std::size_t index);
[[nodiscard]] const model::Record& ListAt(const model::Database& database, std::size_t index);

}  // namespace halyard::itdb::basic
