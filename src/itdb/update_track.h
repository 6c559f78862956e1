// Correcting a track's details in the lossless model of any database: the texts and numbers a
// host names are stored, the album and artist items and the master playlists' sort indexes and
// jump tables follow, and every other byte stays as it was. Pure: the model in, the model changed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "itdb/database_model.h"

namespace halyard::itdb {

// What to store; a part left empty (no value) keeps what the track has. An empty text removes
// the text's string record.
struct TrackEdit {
  std::optional<std::u16string> title;
  std::optional<std::u16string> artist;
  std::optional<std::u16string> albumArtist;
  std::optional<std::u16string> album;
  std::optional<std::u16string> genre;
  std::optional<std::u16string> composer;
  std::optional<std::u16string> comment;
  std::optional<std::u16string> sortTitle;
  std::optional<std::u16string> sortArtist;
  std::optional<std::u16string> sortAlbum;
  std::optional<std::int32_t> year;
  std::optional<std::int32_t> trackNumber;
  std::optional<std::int32_t> trackCount;
  std::optional<std::int32_t> discNumber;
  std::optional<std::int32_t> discCount;
  std::optional<std::int32_t> bpm;
  std::optional<bool> compilation;
  std::optional<std::uint32_t> mediaKind;
  std::optional<std::uint8_t> rating;  // 0 to 100, whole stars of 20
};

// Applies `edit` to the track `trackId` of `database`. Numbers past the end of the track's
// header are not written, as the device software of that era had no such field. Returns the
// track's place in the track list; none (and `database` unchanged) when no track has this
// identifier.
[[nodiscard]] std::optional<std::size_t> UpdateTrack(model::Database& database,
                                                     std::int32_t trackId, const TrackEdit& edit);

}  // namespace halyard::itdb
