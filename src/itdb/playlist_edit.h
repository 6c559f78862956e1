// Making, changing and removing a playlist in the lossless model. A playlist lives in the list of
// every playlist data set of type 2 and 3 under one id; each copy is made as that list's own
// playlists are, and every other record keeps its bytes. Smart playlists keep their rule records
// as they are and refuse new members, as do the master (which holds every track) and the
// podcasts playlist (whose items the desktop software groups by show). Pure: the model in, the
// model changed; a refused edit leaves it as it was.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "itdb/database_model.h"
#include "itdb/extended_writer.h"

namespace halyard::itdb {

enum class PlaylistEdit : std::uint8_t {
  Done,
  NoPlaylistList,  // the database has no playlist data set of type 2 or 3
  NoSuchPlaylist,  // no playlist has the id, or more than one of a list has it
  NoSuchTrack,     // a member names no track
  Fixed,           // the master's, a smart or the podcasts playlist's members
  IsMaster,        // the master playlist is never removed
  NoOwnId,         // id 0: what the listing gives a playlist stored with id 0 or none at all
  NoIdLeft,        // the random source gave no unused id
};

struct CreatedPlaylist {
  PlaylistEdit outcome = PlaylistEdit::Done;
  std::uint64_t playlistId = 0;
};

// Appends a normal playlist `name` holding `members` in that order to every playlist list of
// type 2 and 3, with one new random id no playlist of the database has, the header length of
// that list's first playlist, its title and the master's view settings record (type 100) when
// the master has one, and one item per member.
[[nodiscard]] CreatedPlaylist CreatePlaylist(model::Database& database, std::u16string_view name,
                                             std::span<const std::int32_t> members,
                                             std::uint32_t timeStamp, const RandomSource& random);

// In every list of type 2 and 3 that holds `playlistId`: the title made `name` when given, and
// the items made `members` when given. Id 0 is refused (NoOwnId): it names every playlist that
// lacks an id, in whichever list, so no one playlist can be told by it.
[[nodiscard]] PlaylistEdit UpdatePlaylist(model::Database& database, std::uint64_t playlistId,
                                          std::optional<std::u16string_view> name,
                                          std::optional<std::span<const std::int32_t>> members,
                                          std::uint32_t timeStamp);

// Removes the playlist from every list of type 2 and 3 that holds it; its tracks stay. Id 0 is
// refused as by UpdatePlaylist.
[[nodiscard]] PlaylistEdit DeletePlaylist(model::Database& database, std::uint64_t playlistId);

}  // namespace halyard::itdb
