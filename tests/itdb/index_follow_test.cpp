// The master playlists' sort indexes follow an add, a deletion or an edit by binary search where
// they were in order before; where they were not, the tracks are sorted anew. Both must give the
// same file, and every index the order a full sort of the tracks gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "itdb/database_model.h"
#include "itdb/extended_writer.h"
#include "itdb/layout.h"
#include "itdb/sort_index.h"
#include "itdb/update_track.h"
#include "support/db_builder.h"

namespace halyard::itdb {
namespace {

using model::Kind;
using model::Record;

// Tracks with equal titles, artists and albums in other cases, texts missing, and numbers; no
// digits, so that both ways of comparing numbers give one order.
model::Database Library() {
  struct Texts {
    std::u16string title, artist, album, genre, composer;
  };
  const Texts texts[] = {
      {u"Mango", u"Queen", u"Hits", u"Rock", u"Ann"},
      {u"apple", u"abba", u"Gold", u"Pop", u""},
      {u"Kiwi", u"Queen", u"", u"Rock", u"Bob"},
      {u"Apple", u"ABBA", u"gold", u"pop", u""},
      {u"", u"", u"", u"", u""},
      {u"Banana", u"Zed", u"Hits", u"Jazz", u"ann"},
      {u"mango", u"queen", u"hits", u"rock", u"Ann"},
      {u"Cherry", u"", u"Alone", u"", u"Cy"},
  };
  test::DatabaseShape shape;
  shape.dataSetCount = 3;
  std::int32_t id = 1;
  for (const Texts& t : texts) {
    test::TrackShape track = test::SimpleTrack(id++, t.title);
    if (t.title.empty()) track.title.reset();
    for (const auto& [type, text] : {std::pair{mhod::kTypeArtist, t.artist},
                                     {mhod::kTypeAlbum, t.album},
                                     {mhod::kTypeGenre, t.genre},
                                     {mhod::kTypeComposer, t.composer}}) {
      if (!text.empty()) track.otherStrings.emplace_back(type, text);
    }
    shape.tracks.push_back(std::move(track));
  }
  // Fields from 3 on: a title index, an album jump table, an artist index, an index of an order
  // this library does not know (6), a genre index.
  using test::MasterIndex;
  shape.masterIndexes = {MasterIndex::Sort, MasterIndex::Jump, MasterIndex::Sort, MasterIndex::Sort,
                         MasterIndex::Sort};
  auto database = model::ParseDatabase(test::BuildDatabase(shape).bytes);
  EXPECT_TRUE(database.has_value());
  if (!database) return {};
  // A title jump table too, whose runs follow the title index.
  for (Record& dataSet : database->root.children) {
    Record* list = model::ListOf(dataSet);
    if (list == nullptr) continue;
    for (Record& playlist : list->children) {
      if (playlist.kind != Kind::Playlist || !model::IsMaster(playlist)) continue;
      const auto strings = model::FirstItemIndex(playlist);
      for (std::size_t i = 0; i < strings; ++i) {
        if (model::StringType(playlist.children[i]) != mhod::kTypeJumpTable) continue;
        Record titles = playlist.children[i];
        titles.SetU32(mhod::kSortType, sort_type::kTitle);
        playlist.children.insert(playlist.children.begin() + static_cast<std::ptrdiff_t>(strings),
                                 std::move(titles));
        break;
      }
    }
  }
  return std::move(*database);
}

// Calls `visit` on every sort index and jump table of a known order in every master playlist.
void EachIndex(model::Database& database,
               const std::function<void(Record&, std::uint32_t)>& visit) {
  for (Record& dataSet : database.root.children) {
    Record* list = model::ListOf(dataSet);
    if (list == nullptr || list->tag() != FourCc("mhlp", ByteOrder::LittleEndian)) continue;
    for (Record& playlist : list->children) {
      if (playlist.kind != Kind::Playlist || !model::IsMaster(playlist)) continue;
      for (Record& string : playlist.children) {
        const std::uint32_t sortType = string.U32(mhod::kSortType).value_or(0);
        if (string.kind == Kind::String && IsKnownSortType(sortType)) visit(string, sortType);
      }
    }
  }
}

std::vector<std::uint32_t> Entries(const Record& string, std::size_t first, std::size_t size) {
  std::vector<std::uint32_t> entries;
  const std::uint32_t count = string.U32(mhod::kEntryCount).value_or(0);
  for (std::uint32_t i = 0; i < count; ++i) {
    for (std::size_t k = 0; k < size; k += 4) {
      entries.push_back(string.U32(first + i * size + k).value_or(0xFFFFFFFFu));
    }
  }
  return entries;
}

// Every index as the full sort gives it, and every jump table the runs of that order.
void ExpectFullSortOrder(model::Database& database) {
  const TrackSortKeys trackKeys(model::TrackList(database)->children);
  const auto keys = trackKeys.keys();
  int seen = 0;
  EachIndex(database, [&](Record& string, std::uint32_t sortType) {
    const auto order = SortOrder(sortType, keys);
    if (model::StringType(string) == mhod::kTypeSortIndex) {
      ++seen;
      EXPECT_EQ(Entries(string, mhod::kSortEntries, 4), order) << "index " << sortType;
    } else if (model::StringType(string) == mhod::kTypeJumpTable) {
      ++seen;
      std::vector<std::uint32_t> runs;
      for (const JumpEntry& entry : JumpEntries(sortType, keys, order)) {
        runs.insert(runs.end(), {entry.letter, entry.start, entry.count});
      }
      EXPECT_EQ(Entries(string, mhod::kJumpEntries, 12), runs) << "jump " << sortType;
    }
  });
  EXPECT_GT(seen, 0);
}

// The same database with its indexes' entries backwards: out of order, so that a change sorts
// the tracks anew.
model::Database Backwards(model::Database database) {
  EachIndex(database, [](Record& string, std::uint32_t) {
    if (model::StringType(string) != mhod::kTypeSortIndex) return;
    auto entries = Entries(string, mhod::kSortEntries, 4);
    std::reverse(entries.begin(), entries.end());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      string.SetU32(mhod::kSortEntries + 4 * i, entries[i]);
    }
  });
  return database;
}

NewTrack Added(std::u16string title, std::u16string artist, std::u16string album) {
  NewTrack track;
  track.title = std::move(title);
  track.artist = std::move(artist);
  track.album = std::move(album);
  track.location = u":iPod_Control:Music:F01:NEW.mp3";
  return track;
}

TEST(IndexFollow, EachChangeGivesTheFullSortsFile) {
  model::Database inOrder = Library();
  ASSERT_NE(model::TrackList(inOrder), nullptr);
  // The builder's indexes are backwards: a first edit sorts them.
  ASSERT_TRUE(UpdateTrack(inOrder, 1, TrackEdit{.rating = 20}).has_value());
  ExpectFullSortOrder(inOrder);

  std::uint64_t next = 100;
  const auto random = [&] { return next++; };
  const auto update = [](std::int32_t id, TrackEdit edit) {
    return [=](model::Database& database) { return UpdateTrack(database, id, edit).has_value(); };
  };
  const auto add = [&](NewTrack track) {
    return [=](model::Database& database) { return AddTrack(database, track, random).has_value(); };
  };
  const auto remove = [](std::int32_t id) {
    return [=](model::Database& database) { return DeleteTrack(database, id).has_value(); };
  };
  const struct {
    const char* name;
    std::function<bool(model::Database&)> change;
  } cases[] = {
      {"add filed first", add(Added(u"Aardvark", u"Aaa", u"Aaa"))},
      {"add filed last", add(Added(u"Zulu", u"Zz", u"Zz"))},
      {"add tying with two", add(Added(u"MANGO", u"Queen", u"Hits"))},
      {"add without texts", add(Added(u"", u"", u""))},
      {"delete the first", remove(1)},
      {"delete one of a tie", remove(4)},
      {"delete the last", remove(8)},
      {"retitle to the front", update(6, {.title = u"Aa"})},
      {"retitle to the end", update(2, {.title = u"Zz"})},
      {"retitle into a tie", update(3, {.title = u"apple"})},
      {"title taken away", update(1, {.title = u""})},
      {"title given", update(5, {.title = u"Lime"})},
      {"album and artist", update(8, {.artist = u"Queen", .album = u"Hits"})},
      {"album taken away", update(1, {.album = u""})},
      {"sort title", update(7, {.sortTitle = u"Aaa"})},
      {"track and disc numbers", update(7, {.trackNumber = 9, .discNumber = 2})},
      {"genre and composer", update(2, {.genre = u"Zouk", .composer = u"Ann"})},
      {"nothing the orders read", update(3, {.rating = 60})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    model::Database followed = inOrder;
    model::Database sorted = Backwards(inOrder);
    next = 100;
    ASSERT_TRUE(c.change(followed));
    next = 100;
    ASSERT_TRUE(c.change(sorted));
    ExpectFullSortOrder(followed);
    EXPECT_TRUE(model::Serialize(followed) == model::Serialize(sorted)) << "the files differ";
  }
}

}  // namespace
}  // namespace halyard::itdb
