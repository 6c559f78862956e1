// Adding and removing a track in the lossless model of any database: what the device needs to
// show the track under Songs, Artists, Albums and Genres, and nothing more. Every record that the
// change does not concern keeps its bytes; the master playlists' sort indexes and jump tables are
// rebuilt for all tracks. Pure: the model in, the model changed.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "itdb/database_model.h"
#include "itdb/sort_index.h"

namespace halyard::itdb {

// Everything a new track record carries. Texts may be empty: an empty text gets no string
// record.
struct NewTrack {
  std::u16string title;
  std::u16string location;  // ":iPod_Control:Music:F00:AAAA.mp3"
  std::u16string album;
  std::u16string artist;
  std::u16string albumArtist;
  std::u16string genre;
  std::u16string composer;
  std::u16string comment;
  std::u16string fileTypeDescription;  // "MPEG audio file"
  std::u16string sortTitle;
  std::u16string sortArtist;
  std::u16string sortAlbum;
  std::uint32_t fileType = 0;  // four-character code, first letter highest ("MP3 ")
  std::uint32_t fileSize = 0;
  std::uint32_t durationMs = 0;
  std::uint32_t bitRate = 0;     // kbit/s
  std::uint32_t sampleRate = 0;  // Hz
  std::uint32_t mediaKind = 0;   // the device's media kind bits
  std::int32_t year = 0;
  std::int32_t trackNumber = 0;
  std::int32_t trackCount = 0;
  std::int32_t discNumber = 0;
  std::int32_t discCount = 0;
  std::int32_t bpm = 0;
  bool compilation = false;
  std::uint32_t addedTime = 0;  // seconds since 1904-01-01
};

struct AddedTrack {
  std::int32_t trackId = 0;
  std::uint64_t databaseId = 0;
};

// A source of random 64-bit numbers for the database ids.
using RandomSource = std::function<std::uint64_t()>;

// Adds `track` to `database`: a track record at the end of the track list with the header
// length of the database's own tracks, an identifier one above the largest and a random
// database id no track has; an item in the master playlist of every playlist data set; album and
// artist items where the database keeps those lists (new ones only for an album or artist that
// no item names yet); and every master playlist's sort indexes and jump tables rebuilt. None
// (and `database` unchanged) when it has no track list or no identifier is left.
[[nodiscard]] std::optional<AddedTrack> AddTrack(model::Database& database, const NewTrack& track,
                                                 const RandomSource& random);

struct RemovedTrack {
  std::u16string location;  // as stored; empty when the track had none
};

// Removes the track `trackId` from `database`: its record, every playlist item that names it
// in every playlist data set, its album and artist items when no remaining track refers to them,
// and its entries in the rebuilt sort indexes and jump tables. None (and `database` unchanged)
// when no track has this identifier.
[[nodiscard]] std::optional<RemovedTrack> DeleteTrack(model::Database& database,
                                                      std::int32_t trackId);

// A playlist item for the track `trackId`, with its item data record holding `position`.
[[nodiscard]] model::Record MakePlaylistItem(std::uint32_t trackId, std::uint32_t position,
                                             std::uint32_t timeStamp);

// What the orders read of each track record of a track list, the texts held once for all.
class TrackSortKeys {
 public:
  explicit TrackSortKeys(std::span<const model::Record> tracks);
  TrackSortKeys(const TrackSortKeys&) = delete;
  TrackSortKeys& operator=(const TrackSortKeys&) = delete;

  [[nodiscard]] std::span<const SortKeys> keys() const { return keys_; }

 private:
  std::u16string texts_;  // every text of every track, one after the other
  std::vector<SortKeys> keys_;
};

// Brings the sort indexes and jump tables of every master playlist up to date for the tracks of
// `database` as they stand, each index as a full sort of the tracks would make it.
// `removedPosition`, when given, is the track-list position a deletion has just taken out:
// indexes of an order this library does not know lose its entry and keep their order; after an
// add they gain the new last position at their end.
void RebuildIndexes(model::Database& database, std::optional<std::uint32_t> removedPosition);

// The same after a change to the texts or numbers of the track at `changedPosition` that moved
// no track: indexes of an order this library does not know, and their jump tables, stay as they
// are.
void RebuildIndexesInPlace(model::Database& database, std::uint32_t changedPosition);

// Points `track` at the album item (`album`) and the artist item (`artist`) that the texts of
// `texts` name in every album and artist list of `database`, making an item where none names
// them yet, as a new track is linked. Lists the database does not keep are left alone.
void LinkLibraryItems(model::Database& database, model::Record& track, const NewTrack& texts,
                      bool album, bool artist);

// Drops the album item `albumId` and the artist item `artistId` from their lists when no track
// of `database` refers to them any more; an id of 0 names no item.
void DropUnusedLibraryItems(model::Database& database, std::uint32_t albumId,
                            std::uint32_t artistId);

}  // namespace halyard::itdb
