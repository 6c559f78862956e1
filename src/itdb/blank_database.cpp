#include "itdb/blank_database.h"

#include <utility>

#include "itdb/track_fields.h"

namespace halyard::itdb {
namespace {

using model::Kind;
using model::Record;
namespace st = fields::string_type;

constexpr std::uint32_t kDatabaseHeaderSize = 244;
constexpr std::uint32_t kDataSetHeaderSize = 96;
constexpr std::uint32_t kListHeaderSize = 92;
constexpr std::uint32_t kPlaylistHeaderSize = 108;
constexpr std::uint32_t kStringHeaderSize = 24;

// mhbd fields as libgpod writes them.
constexpr std::size_t kAlwaysOne = 12;
constexpr std::uint32_t kVersion = 0x30;
constexpr std::size_t kDatabaseId = 24;    // 64-bit
constexpr std::size_t kPlatform = 32;      // 16-bit
constexpr std::size_t kLanguage = 70;      // two letters
constexpr std::size_t kPersistentId = 72;  // 64-bit
constexpr std::byte kLanguageLetters[] = {std::byte{'n'}, std::byte{'e'}};

// mhsd: its type.
constexpr std::size_t kDataSetType = 12;
// mhyp fields of the master playlist.
constexpr std::size_t kCreated = 24;
constexpr std::size_t kPlaylistId = 28;   // 64-bit
constexpr std::size_t kTextStrings = 40;  // 16-bit: the string records holding a text
constexpr std::size_t kSortOrder = 44;    // 1: manual
// The view settings record (string type 100) of a playlist: 648 bytes; the device software
// shows a playlist without it as empty. The words libgpod writes into it: a header of the
// column list, then one column (identifier and width) every 16 bytes.
constexpr std::uint32_t kViewSettingsType = 100;
constexpr std::uint32_t kViewSettingsSize = 648;
struct Word {
  std::size_t offset;
  std::uint32_t value;
};
constexpr Word kViewSettings[] = {
    {40, 0x00010084},  {44, 5},           {48, 9},           {52, 3},
    {56, 0x00120001},  {72, 0x00C80002},  {88, 0x003C000D},  {104, 0x007D0004},
    {120, 0x007D0003}, {136, 0x00640008}, {152, 0x00640017}, {156, 1},
    {168, 0x00500014}, {172, 1},          {184, 0x007D0015}, {188, 1},
};
// The orders libgpod indexes the master playlist by, in its order.
constexpr std::uint32_t kIndexOrders[] = {fields::sort_type::kTitle, fields::sort_type::kArtist,
                                          fields::sort_type::kAlbum, fields::sort_type::kGenre,
                                          fields::sort_type::kComposer};

Record DataSet(std::uint32_t type, Record body) {
  Record set =
      model::MakeRecord(Kind::DataSet, FourCc("mhsd", ByteOrder::LittleEndian), kDataSetHeaderSize);
  set.SetU32(kDataSetType, type);
  set.children.push_back(std::move(body));
  return set;
}

Record List(const char (&tag)[5]) {
  return model::MakeRecord(Kind::List, FourCc(tag, ByteOrder::LittleEndian), kListHeaderSize);
}

// An empty track list in a data set of a type the model keeps as it stands.
Record OpaqueTrackList() {
  Record body = List("mhlt");
  body.kind = Kind::Opaque;
  return body;
}

Record StringOf(std::uint32_t type, std::size_t length) {
  Record string =
      model::MakeRecord(Kind::String, FourCc("mhod", ByteOrder::LittleEndian), kStringHeaderSize);
  string.header.resize(length, std::byte{0});
  string.SetU32(mhod::kStringType, type);
  return string;
}

Record MasterPlaylist(std::u16string_view name, std::uint64_t id, std::uint32_t created) {
  Record playlist = model::MakeRecord(Kind::Playlist, FourCc("mhyp", ByteOrder::LittleEndian),
                                      kPlaylistHeaderSize);
  playlist.SetU8(fields::playlist::kMasterFlag, 1);
  playlist.SetU32(kCreated, created);
  playlist.SetU64(kPlaylistId, id);
  playlist.SetU16(kTextStrings, 1);
  playlist.SetU32(kSortOrder, 1);
  playlist.children.push_back(model::MakeTextString(st::kTitle, name));
  Record settings = StringOf(kViewSettingsType, kViewSettingsSize);
  for (const Word& word : kViewSettings) settings.SetU32(word.offset, word.value);
  playlist.children.push_back(std::move(settings));
  for (const std::uint32_t order : kIndexOrders) {
    Record index = StringOf(st::kSortIndex, fields::sort_index::kEntries);
    index.SetU32(fields::sort_index::kSortType, order);
    playlist.children.push_back(std::move(index));
    Record jumps = StringOf(st::kJumpTable, fields::jump_table::kEntries);
    jumps.SetU32(fields::jump_table::kSortType, order);
    playlist.children.push_back(std::move(jumps));
  }
  return playlist;
}

}  // namespace

model::Database BlankDatabase(std::u16string_view name, const RandomSource& random,
                              std::uint32_t createdTime) {
  model::Database database;
  Record& root = database.root;
  root = model::MakeRecord(Kind::Database, FourCc("mhbd", ByteOrder::LittleEndian),
                           kDatabaseHeaderSize);
  root.SetU32(kAlwaysOne, 1);
  root.SetU32(fields::database::kVersion, kVersion);
  root.SetU64(kDatabaseId, random());
  root.SetU16(kPlatform, 1);
  root.header[kLanguage] = kLanguageLetters[0];
  root.header[kLanguage + 1] = kLanguageLetters[1];
  root.SetU64(kPersistentId, random());

  const std::uint64_t playlistId = random();
  const auto playlists = [&] {
    Record list = List("mhlp");
    list.children.push_back(MasterPlaylist(name, playlistId, createdTime));
    return list;
  };
  root.children.push_back(DataSet(model::data_set::kTracks, List("mhlt")));
  root.children.push_back(DataSet(model::data_set::kPodcasts, playlists()));
  root.children.push_back(DataSet(model::data_set::kPlaylists, playlists()));
  root.children.push_back(DataSet(model::data_set::kAlbums, List("mhla")));
  root.children.push_back(DataSet(model::data_set::kArtists, List("mhli")));
  root.children.push_back(DataSet(6, OpaqueTrackList()));
  root.children.push_back(DataSet(10, OpaqueTrackList()));
  root.children.push_back(DataSet(model::data_set::kSmartPlaylists, List("mhlp")));
  return database;
}

}  // namespace halyard::itdb
