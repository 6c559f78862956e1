/*
 * Builds the model of an empty database from nothing but a name, a creation time and random ids.
 * BlankDatabase fills the root header, then appends the data sets in file order, each a list
 * wrapped by DataSet. MasterPlaylist supplies the one playlist, which goes into two of them. The
 * result is a model, so turning it into bytes is left to the caller.
 */
#include "itdb/blank_database.h"

#include <utility>

#include "itdb/layout.h"

namespace halyard::itdb {
namespace {

using model::Kind;
using model::Record;

// The mhbd values as libgpod writes them.
constexpr std::uint32_t kVersion = 0x30;
constexpr std::byte kLanguageLetters[] = {std::byte{'n'}, std::byte{'e'}};

// The words libgpod writes into a playlist's view settings: a header of the column list, then
// one column (identifier and width) every 16 bytes.
struct Word {
  std::size_t offset;
  std::uint32_t value;
};
// Offsets count from the start of the whole string record, header included. Words not listed here
// stay zero, because StringOf fills the record with zeros.
constexpr Word kViewSettings[] = {
    {40, 0x00010084},  {44, 5},           {48, 9},           {52, 3},
    {56, 0x00120001},  {72, 0x00C80002},  {88, 0x003C000D},  {104, 0x007D0004},
    {120, 0x007D0003}, {136, 0x00640008}, {152, 0x00640017}, {156, 1},
    {168, 0x00500014}, {172, 1},          {184, 0x007D0015}, {188, 1},
};
// The orders libgpod indexes the master playlist by, in its order.
constexpr std::uint32_t kIndexOrders[] = {sort_type::kTitle, sort_type::kArtist, sort_type::kAlbum,
                                          sort_type::kGenre, sort_type::kComposer};

// Takes the body by value and moves it in as the set's only child.
Record DataSet(std::uint32_t type, Record body) {
  Record set = model::MakeRecord(Kind::DataSet, mhsd::kTag, mhsd::kHeaderSize);
  set.SetU32(mhsd::kDataSetType, type);
  set.children.push_back(std::move(body));
  return set;
}

Record List(std::uint32_t tag) {
  return model::MakeRecord(Kind::List, tag, record::kListHeaderSize);
}

// An empty track list in a data set of a type the model keeps as it stands.
Record OpaqueTrackList() {
  Record body = List(mhlt::kTag);
  body.kind = Kind::Opaque;
  return body;
}

// The length is that of the whole record, so it must be at least the header size or resize would
// cut the header. The bytes added are zero.
Record StringOf(std::uint32_t type, std::size_t length) {
  Record string = model::MakeRecord(Kind::String, mhod::kTag, mhod::kHeaderSize);
  string.header.resize(length, std::byte{0});
  string.SetU32(mhod::kStringType, type);
  return string;
}

Record MasterPlaylist(std::u16string_view name, std::uint64_t id, std::uint32_t created) {
  Record playlist = model::MakeRecord(Kind::Playlist, mhyp::kTag, mhyp::kHeaderSize);
  playlist.SetU8(mhyp::kMasterFlag, 1);
  playlist.SetU32(mhyp::kCreatedTime, created);
  playlist.SetU64(mhyp::kPlaylistId, id);
  playlist.SetU16(mhyp::kStringCount16, 1);
  playlist.SetU32(mhyp::kSortOrder, 1);
  // The title and the view settings come first because the writers skip the leading strings and
  // look for indexes only after them.
  playlist.children.push_back(model::MakeTextString(mhod::kTypeTitle, name));
  Record settings = StringOf(mhod::kTypeItemData, mhod::kViewSettingsSize);
  for (const Word& word : kViewSettings) settings.SetU32(word.offset, word.value);
  playlist.children.push_back(std::move(settings));
  // Each order gives a sort index followed by its jump table, so five orders add ten records after
  // the two leading ones.
  for (const std::uint32_t order : kIndexOrders) {
    // Ends where the first entry would go, and its entry count stays zero: an index of no tracks.
    Record index = StringOf(mhod::kTypeSortIndex, mhod::kSortEntries);
    index.SetU32(mhod::kSortType, order);
    playlist.children.push_back(std::move(index));
    Record jumps = StringOf(mhod::kTypeJumpTable, mhod::kJumpEntries);
    // The same order as the sort index just before it, which ties the two together.
    jumps.SetU32(mhod::kSortType, order);
    playlist.children.push_back(std::move(jumps));
  }
  return playlist;
}

}  // namespace

model::Database BlankDatabase(std::u16string_view name, const RandomSource& random,
                              std::uint32_t createdTime) {
  model::Database database;
  Record& root = database.root;
  // Replaces the whole root, so it has to come before the fields are set and the data sets added.
  root = model::MakeRecord(Kind::Database, mhbd::kTag, mhbd::kHeaderSize);
  root.SetU32(mhbd::kAlwaysOne, 1);
  root.SetU32(mhbd::kVersion, kVersion);
  root.SetU64(mhbd::kDatabaseId, random());
  root.SetU16(mhbd::kPlatform, 1);
  root.header[mhbd::kLanguage] = kLanguageLetters[0];
  root.header[mhbd::kLanguage + 1] = kLanguageLetters[1];
  root.SetU64(mhbd::kPersistentId, random());

  // Drawn once, outside the lambda, so that the master playlist has the same id in both data sets.
  // It is the third number taken from the source, after the two for the root.
  const std::uint64_t playlistId = random();
  // Builds a new list on each call, so the two data sets hold equal but separate records.
  const auto playlists = [&] {
    Record list = List(mhlp::kTag);
    list.children.push_back(MasterPlaylist(name, playlistId, createdTime));
    return list;
  };
  root.children.push_back(DataSet(model::data_set::kTracks, List(mhlt::kTag)));
  root.children.push_back(DataSet(model::data_set::kPodcasts, playlists()));
  root.children.push_back(DataSet(model::data_set::kPlaylists, playlists()));
  root.children.push_back(DataSet(model::data_set::kAlbums, List(mhla::kTag)));
  root.children.push_back(DataSet(model::data_set::kArtists, List(mhli::kTag)));
  root.children.push_back(DataSet(6, OpaqueTrackList()));
  root.children.push_back(DataSet(10, OpaqueTrackList()));
  // Carries the playlist list's tag but stays empty: the master playlist is not repeated here.
  root.children.push_back(DataSet(model::data_set::kSmartPlaylists, List(mhlp::kTag)));
  return database;
}

}  // namespace halyard::itdb
