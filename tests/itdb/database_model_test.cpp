#include "itdb/database_model.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/db_builder.h"
#include "support/gpod_peer.h"
#include "support/test_data.h"

namespace halyard {
namespace {

using itdb::model::Database;
using itdb::model::Kind;
using itdb::model::ParseDatabase;
using itdb::model::Record;
using itdb::model::Serialize;
using test::BuildDatabase;
using test::ByteVector;
using test::DatabaseShape;
using test::MasterIndex;
using test::SimpleTracks;
using test::TrackShape;

std::vector<std::uint32_t> DataSetTypes(const Database& database) {
  std::vector<std::uint32_t> types;
  for (const Record& dataSet : database.root.children) {
    types.push_back(itdb::model::DataSetType(dataSet));
  }
  return types;
}

// Parses and serialises `bytes`, expecting the same bytes back.
void ExpectRoundTrip(const ByteVector& bytes) {
  const auto database = ParseDatabase(bytes);
  ASSERT_TRUE(database.has_value()) << "refused as damaged";
  const auto written = Serialize(*database);
  ASSERT_TRUE(written.has_value());
  ASSERT_EQ(written->size(), bytes.size());
  const auto differs = std::mismatch(written->begin(), written->end(), bytes.begin());
  EXPECT_TRUE(differs.first == written->end())
      << "first difference at byte " << (differs.first - written->begin());
}

TrackShape RichTrack(std::int32_t id) {
  TrackShape track = test::SimpleTrack(id, u"Song \U0001F3B5");
  track.otherStrings = {{4, u"Artist"}, {3, u"Album"}, {22, u"Album Artist"}, {27, u"Sort"}};
  track.headerLength = 436;
  return track;
}

TEST(DatabaseModelTest, BuiltLayoutsWriteBackByteForByte) {
  struct Case {
    const char* name;
    DatabaseShape shape;
    std::vector<std::uint32_t> types;
  };
  const Case cases[] = {
      {"two sets", {.dataSetCount = 2, .tracks = SimpleTracks(3)}, {1, 2}},
      {"three sets, indexes and a playlist",
       {.dataSetCount = 3,
        .tracks = SimpleTracks(4),
        .masterIndexes = {MasterIndex::Sort, MasterIndex::Jump, MasterIndex::Sort},
        .playlists = {{u"Odd", {1, 3}}, {u"Empty", {}}}},
       {1, 3, 2}},
      {"four sets with albums",
       {.dataSetCount = 4, .tracks = {RichTrack(7), RichTrack(9)}, .albumItems = 2},
       {4, 1, 3, 2}},
      {"five sets",
       {.dataSetCount = 5, .tracks = SimpleTracks(2), .albumItems = 1},
       {4, 1, 3, 2, 5}},
      {"no tracks", {.dataSetCount = 3, .tracks = {}}, {1, 3, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto built = BuildDatabase(c.shape);
    ExpectRoundTrip(built.bytes);
    const auto database = ParseDatabase(built.bytes);
    ASSERT_TRUE(database.has_value());
    EXPECT_EQ(DataSetTypes(*database), c.types);
    const Record* tracks = itdb::model::TrackList(*database);
    ASSERT_NE(tracks, nullptr);
    ASSERT_EQ(tracks->children.size(), c.shape.tracks.size());
    for (std::size_t i = 0; i < c.shape.tracks.size(); ++i) {
      EXPECT_EQ(tracks->children[i].kind, Kind::Track);
      EXPECT_EQ(itdb::model::ChildText(tracks->children[i], 1), c.shape.tracks[i].title);
      EXPECT_EQ(itdb::model::ChildText(tracks->children[i], 2), c.shape.tracks[i].location);
    }
    const Record* playlists = itdb::model::FindList(*database, c.types.size() == 2 ? 2 : 3);
    ASSERT_NE(playlists, nullptr);
    ASSERT_EQ(playlists->children.size(), 1 + c.shape.playlists.size());
    EXPECT_TRUE(itdb::model::IsMaster(playlists->children[0]));
    EXPECT_EQ(itdb::model::PlaylistStrings(playlists->children[0]).size(),
              2 + c.shape.masterIndexes.size());
    EXPECT_EQ(itdb::model::PlaylistItems(playlists->children[0]).size(), c.shape.tracks.size());
    for (std::size_t i = 0; i < c.shape.playlists.size(); ++i) {
      EXPECT_FALSE(itdb::model::IsMaster(playlists->children[1 + i]));
      EXPECT_EQ(itdb::model::PlaylistItems(playlists->children[1 + i]).size(),
                c.shape.playlists[i].items.size());
    }
  }
}

TEST(DatabaseModelTest, RealDatabasesWriteBackByteForByte) {
  auto files = test::RealWorldFiles("databases");
  const auto reshaped = test::RealWorldFiles("databases-reshaped");
  files.insert(files.end(), reshaped.begin(), reshaped.end());
  if (files.empty()) GTEST_SKIP() << "no databases from real devices beside the checkout";
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    const ByteVector bytes = test::FileBytes(file);
    ASSERT_FALSE(bytes.empty());
    ExpectRoundTrip(bytes);
  }
}

// libgpod writes eight data sets (two of them track lists of types the library does not read,
// an artist list), podcasts grouped in their own data set and smart playlists with their rules.
TEST(DatabaseModelTest, LibgpodDatabasesWriteBackByteForByte) {
  if (!test::Gpod::Available()) GTEST_SKIP() << "libgpod was not found at build time";
  for (const int count : {0, 1, 100}) {
    SCOPED_TRACE(testing::Message() << count << " tracks");
    const auto image = test::Gpod::Write({}, {.generate = count, .extras = count > 0});
    ASSERT_TRUE(image);
    ExpectRoundTrip(*image);
    const auto database = ParseDatabase(*image);
    ASSERT_TRUE(database);
    EXPECT_EQ(DataSetTypes(*database), (std::vector<std::uint32_t>{1, 3, 2, 4, 8, 6, 10, 5}));
    EXPECT_EQ(itdb::model::TrackList(*database)->children.size(), static_cast<std::size_t>(count));
    const Record* artists = itdb::model::FindList(*database, itdb::model::data_set::kArtists);
    ASSERT_NE(artists, nullptr);
    EXPECT_EQ(artists->children.empty(), count == 0);
    EXPECT_EQ(itdb::model::ListOf(database->root.children[5]), nullptr);  // type 6: kept as is
  }
}

// The model's records of the track list and of every playlist data set's master playlist.
struct Parts {
  Record* tracks = nullptr;
  std::vector<Record*> masters;
};

Parts PartsOf(Database& database) {
  Parts parts;
  parts.tracks = itdb::model::TrackList(database);
  for (Record& dataSet : database.root.children) {
    Record* list = itdb::model::ListOf(dataSet);
    if (list != nullptr && !list->children.empty() && list->children[0].kind == Kind::Playlist) {
      parts.masters.push_back(&list->children.front());
    }
  }
  return parts;
}

// Lengths and counts come from the tree: records moved from one model into another, or taken
// out, give the file that the builder makes of the same content.
TEST(DatabaseModelTest, EditedTreesSerialiseWithTheirLengthsAndCounts) {
  for (const int sets : {2, 3, 4, 5}) {
    SCOPED_TRACE(testing::Message() << sets << " data sets");
    auto tracks = SimpleTracks(3);
    tracks[2] = RichTrack(3);
    const auto full = BuildDatabase({.dataSetCount = sets, .tracks = tracks});
    auto fewer = tracks;
    fewer.pop_back();
    const auto shorter = BuildDatabase({.dataSetCount = sets, .tracks = fewer});

    auto target = ParseDatabase(shorter.bytes);
    auto source = ParseDatabase(full.bytes);
    ASSERT_TRUE(target && source);
    Parts to = PartsOf(*target);
    Parts from = PartsOf(*source);
    ASSERT_EQ(to.masters.size(), from.masters.size());
    to.tracks->children.push_back(from.tracks->children.back());
    for (std::size_t i = 0; i < to.masters.size(); ++i) {
      to.masters[i]->children.push_back(from.masters[i]->children.back());
    }
    EXPECT_EQ(Serialize(*target), full.bytes);

    // And back: the track, its items, and one of its string records taken out.
    from.tracks->children.pop_back();
    for (Record* master : from.masters) master->children.pop_back();
    EXPECT_EQ(Serialize(*source), shorter.bytes);
  }

  TrackShape without = RichTrack(5);
  without.otherStrings.erase(without.otherStrings.begin() + 1);  // the album
  const auto expected = BuildDatabase({.dataSetCount = 4, .tracks = {without}});
  auto database = ParseDatabase(BuildDatabase({.dataSetCount = 4, .tracks = {RichTrack(5)}}).bytes);
  ASSERT_TRUE(database);
  auto& strings = itdb::model::TrackList(*database)->children.front().children;
  ASSERT_EQ(itdb::model::StringType(strings[2]), 3u);
  strings.erase(strings.begin() + 2);
  EXPECT_EQ(Serialize(*database), expected.bytes);
}

// Records keep referring to the image they were read from until they change: serialising puts
// the unchanged runs out as they were and only the changed records and the lengths and counts
// around them differ. Each edit's expected file is made from the input's bytes directly.
TEST(DatabaseModelTest, EditsChangeOnlyTheirBytesAndTheLengthsAroundThem) {
  const auto built = BuildDatabase({.dataSetCount = 3,
                                    .tracks = {RichTrack(1), RichTrack(2), RichTrack(3)},
                                    .playlists = {{u"Some", {1, 3}}}});
  const ByteVector& input = built.bytes;
  const auto& at = built.at;
  const auto trackLength = [&](std::size_t i) { return test::U32At(input, at.tracks[i] + 8); };
  const auto grow = [&](ByteVector& bytes, std::size_t offset, std::uint32_t by) {
    test::SetU32(bytes, offset, test::U32At(bytes, offset) + by);
  };
  const auto slice = [&](std::size_t from, std::size_t length) {
    return ByteVector(input.begin() + static_cast<std::ptrdiff_t>(from),
                      input.begin() + static_cast<std::ptrdiff_t>(from + length));
  };
  const auto other = ParseDatabase(input);
  ASSERT_TRUE(other);

  struct Case {
    const char* name;
    std::function<void(Database&)> edit;
    std::function<ByteVector()> expected;
  };
  const Case cases[] = {
      {"nothing", [](Database&) {}, [&] { return input; }},
      {"a field of the middle track",
       [](Database& d) { itdb::model::TrackList(d)->children[1].SetU32(40, 0x01020304); },
       [&] {
         ByteVector bytes = input;
         test::SetU32(bytes, at.tracks[1] + 40, 0x01020304);
         return bytes;
       }},
      {"the first and last tracks swapped",
       [](Database& d) {
         auto& tracks = itdb::model::TrackList(d)->children;
         std::swap(tracks.front(), tracks.back());
       },
       [&] {
         ByteVector bytes(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(at.tracks[0]));
         for (const std::size_t i : {2, 1, 0}) {
           const auto track = slice(at.tracks[i], trackLength(i));
           bytes.insert(bytes.end(), track.begin(), track.end());
         }
         const std::size_t after = at.tracks[2] + trackLength(2);
         bytes.insert(bytes.end(), input.begin() + static_cast<std::ptrdiff_t>(after), input.end());
         return bytes;
       }},
      {"the middle track's header four bytes longer",
       [](Database& d) {
         Record& track = itdb::model::TrackList(d)->children[1];
         const auto length = static_cast<std::uint32_t>(track.header.size());
         track.header.resize(length + 4, std::byte{0xAB});
         track.SetU32(4, length + 4);
       },
       [&] {
         ByteVector bytes = input;
         const std::size_t headerEnd = at.tracks[1] + test::U32At(input, at.tracks[1] + 4);
         bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(headerEnd), 4, std::byte{0xAB});
         grow(bytes, at.tracks[1] + 4, 4);
         grow(bytes, at.tracks[1] + 8, 4);
         grow(bytes, at.trackList + 8, 4);
         grow(bytes, 8, 4);
         return bytes;
       }},
      {"the last track replaced by the same track of another parse",
       [&](Database& d) {
         itdb::model::TrackList(d)->children.back() =
             itdb::model::TrackList(*other)->children.back();
       },
       [&] { return input; }},
      {"the last track taken out",
       [](Database& d) { itdb::model::TrackList(d)->children.pop_back(); },
       [&] {
         ByteVector bytes = input;
         const auto length = trackLength(2);
         bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at.tracks[2]),
                     bytes.begin() + static_cast<std::ptrdiff_t>(at.tracks[2] + length));
         test::SetU32(bytes, at.trackListHeader + 8, 2);
         grow(bytes, at.trackList + 8, -length);
         grow(bytes, 8, -length);
         return bytes;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto database = ParseDatabase(input);
    ASSERT_TRUE(database);
    c.edit(*database);
    const auto written = Serialize(*database);
    ASSERT_TRUE(written);
    const ByteVector expected = c.expected();
    ASSERT_EQ(written->size(), expected.size());
    const auto differs = std::mismatch(written->begin(), written->end(), expected.begin());
    EXPECT_TRUE(differs.first == written->end())
        << "first difference at byte " << (differs.first - written->begin());
  }
}

// A change, or any access that may write, gives the record bytes of its own: the image, the
// model it was read into and every copy of that model keep theirs.
TEST(DatabaseModelTest, ChangedRecordsCopyTheirBytesAndNothingElseChanges) {
  const auto built = BuildDatabase({.dataSetCount = 2, .tracks = SimpleTracks(2)});
  auto image = itdb::Buffer::Allocate(built.bytes.size());
  ASSERT_FALSE(image.empty());
  std::copy(built.bytes.begin(), built.bytes.end(), image.data());
  auto database = ParseDatabase(image);
  ASSERT_TRUE(database);
  image = itdb::Buffer();  // the model keeps the bytes it refers to

  struct Case {
    const char* name;
    std::function<void(itdb::model::RecordBytes&)> change;
  };
  const Case cases[] = {
      {"an element assigned", [](auto& bytes) { bytes[12] = std::byte{0x7F}; }},
      {"the data written through", [](auto& bytes) { bytes.data()[12] = std::byte{0x7F}; }},
      {"resized", [](auto& bytes) { bytes.resize(bytes.size() + 2, std::byte{1}); }},
      {"bytes inserted",
       [](auto& bytes) { bytes.insert(bytes.cbegin() + 12, std::size_t{3}, std::byte{2}); }},
      {"bytes erased", [](auto& bytes) { bytes.erase(bytes.cbegin() + 12, bytes.cbegin() + 16); }},
      {"assigned", [](auto& bytes) { bytes = itdb::model::Bytes(8, std::byte{3}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Database copy = *database;
    Record& track = itdb::model::TrackList(copy)->children.front();
    const Record& original = itdb::model::TrackList(*database)->children.front();
    ASSERT_NE(track.header.image(), nullptr);
    EXPECT_EQ(track.header.image(), original.header.image());
    const itdb::model::Bytes before(original.header.begin(), original.header.end());
    c.change(track.header);
    EXPECT_EQ(track.header.image(), nullptr);
    EXPECT_NE(track.header, original.header);
    EXPECT_EQ(original.header, before);
    EXPECT_EQ(Serialize(*database), built.bytes);
  }
}

TEST(DatabaseModelTest, NewTextStringsAreWhatTheDeviceSoftwareWrites) {
  TrackShape track = test::SimpleTrack(1, u"A");
  track.otherStrings = {{12, u"Comp\u00F6ser"}};
  const auto expected = BuildDatabase({.dataSetCount = 2, .tracks = {track}});
  track.otherStrings.clear();
  auto database = ParseDatabase(BuildDatabase({.dataSetCount = 2, .tracks = {track}}).bytes);
  ASSERT_TRUE(database);
  auto& strings = itdb::model::TrackList(*database)->children.front().children;
  strings.insert(strings.begin() + 1, itdb::model::MakeTextString(12, u"Comp\u00F6ser"));
  EXPECT_EQ(Serialize(*database), expected.bytes);
  EXPECT_EQ(itdb::model::TextOf(strings[1]), u"Comp\u00F6ser");
}

// Data sets of types the library does not read, padding after a list's records, and records
// past a count are kept as found.
TEST(DatabaseModelTest, WhatTheLibraryDoesNotReadIsKept) {
  const auto built = BuildDatabase({.dataSetCount = 3, .tracks = SimpleTracks(2)});
  struct Case {
    const char* name;
    std::function<void(ByteVector&)> change;
  };
  const Case cases[] = {
      {"an unknown data set type with a body of any bytes",
       [&](ByteVector& bytes) {
         test::SetU32(bytes, built.at.playlistCopy + 12, 9);
         test::SetU32(bytes, built.at.playlistCopy + 96, 0xDEADBEEF);
       }},
      {"padding after the tracks",
       [&](ByteVector& bytes) {
         const std::size_t end = built.at.trackList + test::U32At(bytes, built.at.trackList + 8);
         bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(end), 12, std::byte{0x55});
         test::SetU32(bytes, built.at.trackList + 8,
                      test::U32At(bytes, built.at.trackList + 8) + 12);
         test::SetU32(bytes, 8, static_cast<std::uint32_t>(bytes.size()));
       }},
      {"a data set past the header's count",
       [&](ByteVector& bytes) { test::SetU32(bytes, 20, 2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ByteVector bytes = built.bytes;
    c.change(bytes);
    ExpectRoundTrip(bytes);
  }
}

TEST(DatabaseModelTest, DamagedDatabasesAreRefused) {
  TrackShape rich = RichTrack(2);
  const auto built = BuildDatabase({.dataSetCount = 4,
                                    .tracks = {test::SimpleTrack(1, u"One"), rich},
                                    .playlists = {{u"Odd", {1}}},
                                    .albumItems = 1});
  const auto& at = built.at;
  const std::size_t album = at.albumListHeader + 92;
  struct Case {
    const char* name;
    std::size_t offset;
    std::uint32_t value;
  };
  const std::size_t size = built.bytes.size();
  const Case cases[] = {
      {"database tag", 0, 0x6462686E},
      {"database length not the file's", 8, static_cast<std::uint32_t>(size - 1)},
      {"database header past the file", 4, static_cast<std::uint32_t>(size + 1)},
      {"one data set more than there are", 20, 5},
      {"negative data set count", 20, 0xFFFFFFFF},
      {"data set tag", at.trackList, 0x6473686E},
      {"data set past the file", at.trackList + 8, 0x7FFFFFFF},
      {"data set header longer than the set", at.trackList + 4, 0x100000},
      {"data set header too short", at.trackList + 4, 8},
      {"album list tag", at.albumListHeader, 0x616C686E},
      {"album item tag", album, 0x6169686E},
      {"album item past its list", album + 8, 0x10000},
      {"track list tag", at.trackListHeader, 0x746C686E},
      {"track list counts one more", at.trackListHeader + 8, 3},
      {"track list count negative", at.trackListHeader + 8, 0x80000000},
      {"track tag", at.tracks[1], 0x7469686E},
      {"track header shorter than its fields", at.tracks[1] + 4, 12},
      {"track past its list", at.tracks[1] + 8, 0x10000},
      {"track counts a string more", at.tracks[1] + 12, 7},
      {"string tag", at.trackStrings[1][2], 0x646F686E},
      {"string shorter than its header", at.trackStrings[1][2] + 8, 8},
      {"string past its track", at.trackStrings[1][2] + 8, 0x10000},
      {"playlist list tag", at.playlistListHeader, 0x706C686E},
      {"playlist list counts one more", at.playlistListHeader + 8, 3},
      {"playlist tag", at.playlists[1], 0x7079686E},
      {"playlist counts an item more", at.playlists[1] + 16, 2},
      {"playlist counts a string more", at.playlists[0] + 12, 3},
      {"item tag", at.playlistItems[0][1], 0x7069686E},
      {"item header shorter than its track id", at.playlistItems[0][1] + 4, 24},
      {"item string tag", at.playlistItems[0][1] + 76, 0x646F686E},
  };
  ExpectRoundTrip(built.bytes);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ByteVector bytes = built.bytes;
    test::SetU32(bytes, c.offset, c.value);
    EXPECT_FALSE(ParseDatabase(bytes).has_value());
  }
  for (std::size_t cut : {std::size_t{0}, std::size_t{1}, std::size_t{23}, size - 1}) {
    SCOPED_TRACE(testing::Message() << "cut to " << cut << " bytes");
    const ByteVector bytes(built.bytes.begin(),
                           built.bytes.begin() + static_cast<std::ptrdiff_t>(cut));
    EXPECT_FALSE(ParseDatabase(bytes).has_value());
  }
}

}  // namespace
}  // namespace halyard
