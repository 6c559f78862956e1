// The database of a device that has none: no track and the master playlist alone, in the layout
// that libgpod writes (version 0x30 and its eight data sets: tracks 1, playlists 3 and 2, albums
// 4, artists 8, the lists 6 and 10, smart playlists 5). Pure: texts and numbers in, bytes out.
#pragma once

#include <cstdint>
#include <string_view>

#include "itdb/database_model.h"
#include "itdb/extended_writer.h"

namespace halyard::itdb {

// The model of a blank database whose master playlist is named `name`, with random 64-bit ids
// from `random` for the database and the playlist, and `createdTime` (seconds since 1904-01-01)
// as the playlist's creation time. The master playlist of both playlist data sets carries an
// empty sort index and jump table of each order the device browses by, so that the tracks added
// later are indexed as libgpod indexes them.
[[nodiscard]] model::Database BlankDatabase(std::u16string_view name, const RandomSource& random,
                                            std::uint32_t createdTime);

}  // namespace halyard::itdb
