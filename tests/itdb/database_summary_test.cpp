#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

#include "itdb/database_summary.h"
#include "support/db_builder.h"
#include "support/test_data.h"

namespace halyard {
namespace {

using itdb::DatabaseSummary;
using test::ByteVector;

DatabaseSummary Summarise(const ByteVector& bytes) {
  return itdb::SummariseDatabase(itdb::ByteView(std::span(bytes)));
}

std::vector<std::uint32_t> Types(const DatabaseSummary& summary) {
  std::vector<std::uint32_t> types;
  for (std::uint32_t i = 0; i < summary.dataSetCount && i < itdb::kMaxListedDataSets; ++i) {
    types.push_back(summary.dataSetTypes[i]);
  }
  return types;
}

TEST(DatabaseSummary, GivesTheLayoutOfEachShape) {
  struct Case {
    int dataSetCount;
    std::vector<std::uint32_t> types;
  };
  const Case cases[] = {{2, {1, 2}}, {3, {1, 3, 2}}, {4, {4, 1, 3, 2}}, {5, {4, 1, 3, 2, 5}}};
  for (const auto& c : cases) {
    const auto db = test::BuildDatabase({.dataSetCount = c.dataSetCount,
                                         .tracks = test::SimpleTracks(3),
                                         .playlists = {{u"Mix", {1, 3}}},
                                         .albumItems = 1});
    const auto summary = Summarise(db.bytes);
    EXPECT_TRUE(summary.intact) << c.dataSetCount;
    EXPECT_EQ(summary.dataSetCount, static_cast<std::uint32_t>(c.dataSetCount));
    EXPECT_EQ(Types(summary), c.types);
    EXPECT_EQ(summary.trackCount, 3u);
    EXPECT_EQ(summary.playlistCount, 2u) << "the master playlist and Mix";
  }
}

// One mutation per row of an intact database; each makes it damaged (the model refuses it), and
// the summary still gives the layout as the records state it.
TEST(DatabaseSummary, DamagedDatabasesAreNotIntactAndStillLaidOut) {
  const auto base = test::BuildDatabase({.dataSetCount = 4,
                                         .tracks = test::SimpleTracks(2),
                                         .playlists = {{u"Mix", {2}}},
                                         .albumItems = 1});
  ASSERT_TRUE(Summarise(base.bytes).intact);
  const auto& at = base.at;
  struct Case {
    const char* what;
    std::size_t offset;
    std::int64_t delta;  // added to the 32-bit field at offset
  };
  const Case cases[] = {
      {"header total length", 8, 1},
      {"data set count beyond the sets", 20, 1},
      {"a data set tag", at.trackList, 1},
      {"a data set longer than the file", at.playlistCopy + 8, 4},
      {"track count", at.trackListHeader + 8, 1},
      {"a track's tag", at.tracks[1], 1},
      {"a track's string count", at.tracks[0] + 12, 1},
      {"a track longer than its set", at.tracks[1] + 8, 2},
      {"a string record's tag", at.trackStrings[0][0], 1},
      {"playlist count", at.playlistListHeader + 8, 1},
      {"a playlist's item count", at.playlists[1] + 16, 1},
      {"a playlist item's tag", at.playlistItems[0][0], 1},
      {"album count", at.albumListHeader + 8, 1},
  };
  for (const auto& c : cases) {
    auto bytes = base.bytes;
    test::SetU32(bytes, c.offset,
                 static_cast<std::uint32_t>(test::U32At(bytes, c.offset) + c.delta));
    const auto summary = Summarise(bytes);
    EXPECT_FALSE(summary.intact) << c.what;
    EXPECT_TRUE(summary.header) << c.what;
    EXPECT_EQ(summary.dataSetTypes[0], 4u) << c.what;
  }
  // The counts as stated, where the model cannot read the records.
  auto moreTracks = base.bytes;
  test::SetU32(moreTracks, at.trackListHeader + 8, 5);
  const auto stated = Summarise(moreTracks);
  EXPECT_FALSE(stated.intact);
  EXPECT_EQ(stated.trackCount, 5u);
  EXPECT_EQ(stated.playlistCount, 2u);
  EXPECT_EQ(Types(stated), (std::vector<std::uint32_t>{4, 1, 3, 2}));
  // Cut short, with the header's length patched to match: the last data set runs off the end.
  auto cut = base.bytes;
  cut.resize(cut.size() - 40);
  test::SetU32(cut, 8, static_cast<std::uint32_t>(cut.size()));
  EXPECT_FALSE(Summarise(cut).intact);
  EXPECT_FALSE(Summarise(ByteVector(10, std::byte{0})).header);
  EXPECT_FALSE(Summarise({}).intact);
}

TEST(DatabaseSummary, ReadsTheSignatureFieldsTheHeaderHolds) {
  const auto built = test::BuildDatabase({.dataSetCount = 3, .tracks = test::SimpleTracks(1)});
  // The builder's 104-byte header ends inside hash58: a field the header does not hold whole is
  // absent, whatever the bytes after the header are.
  auto shortHeader = built.bytes;
  ASSERT_EQ(test::U32At(shortHeader, 4), 104u);
  shortHeader[100] = std::byte{0x5A};
  EXPECT_FALSE(Summarise(shortHeader).signature.hash58);

  auto db = test::WithHeaderLength(built.bytes, 244);
  ASSERT_TRUE(Summarise(db).intact);
  auto plain = Summarise(db).signature;
  EXPECT_EQ(plain.hashingScheme, 0);
  EXPECT_FALSE(plain.hash58 || plain.hash72 || plain.hashAb);

  struct Case {
    std::size_t offset;  // a byte set to 0x5A
    bool hash58, hash72, hashAb;
  };
  const Case cases[] = {{88, true, false, false},  {107, true, false, false},
                        {114, false, true, false}, {159, false, true, false},
                        {171, false, false, true}, {227, false, false, true},
                        {108, false, false, false}};  // the time zone between the fields
  for (const auto& c : cases) {
    auto bytes = db;
    bytes[c.offset] = std::byte{0x5A};
    const auto fields = Summarise(bytes).signature;
    EXPECT_EQ(fields.hash58, c.hash58) << c.offset;
    EXPECT_EQ(fields.hash72, c.hash72) << c.offset;
    EXPECT_EQ(fields.hashAb, c.hashAb) << c.offset;
  }
  test::SetU32(db, 48, 0x00020003u);  // 16-bit scheme 3, then the field after it
  EXPECT_EQ(Summarise(db).signature.hashingScheme, 3);
}

// The databases of real devices, with their layouts as an independent walk of each file gives
// them. The shuffle's header counts three data sets where four follow: the fourth (a playlist
// data set) is carried as it stands, and the layout is that of the three.
TEST(DatabaseSummary, RealDatabases) {
  const auto files = test::RealWorldFiles("databases");
  if (files.empty()) GTEST_SKIP() << "no real-world databases beside the checkout";
  struct Expected {
    std::uint32_t version;
    std::vector<std::uint32_t> types;
    std::uint32_t tracks, playlists;
    std::uint16_t scheme;
    bool intact;
  };
  const std::vector<std::uint32_t> five = {4, 1, 3, 2, 5};
  const std::map<std::string, Expected> expected = {
      {"caeser-iTunesDB", {0x4f, five, 2, 1, 0, true}},
      {"gnupod-comp.itunes", {0x1, {1, 2}, 11, 6, 0, true}},
      {"itdbnet-iTunesDB", {0x73, five, 23, 3, 0, true}},
      {"itdbnet-iTunesDB_Empty", {0x73, five, 0, 1, 0, true}},
      {"mytunes-iTunesDB", {0x6b, five, 1172, 4, 1, true}},
      {"mytunes-iTunesDB_shuffle", {0x2a, {4, 1, 3}, 123, 0, 1, true}},
      {"raleigh-2023-06-26_iTunesDB-1", {0x73, five, 1799, 1, 0, true}},
      {"raleigh-2023-08-29_iTunesDB-2", {0x73, five, 142, 4, 0, true}},
      {"raleigh-2024-11-06_iTunesDB-3", {0x73, five, 133, 3, 0, true}},
      {"raleigh-2025-04-21_iTunesDB-4", {0x73, five, 2006, 14, 1, true}},
      {"raleigh-2025-05-06_iTunesDB-5", {0x6f, five, 525, 2, 0, true}},
      {"raleigh-2025-08-16_iTunesDB-6", {0x75, five, 10, 1, 0, true}},
      {"shuffle4-iTunesDB", {0x73, five, 0, 1, 0, true}},
      {"spiff-iTunesDB", {0xc, {1, 2}, 5375, 1, 0, true}},
  };
  for (const auto& path : files) {
    const std::string name = std::filesystem::path(path).filename().string();
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> chars((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    ByteVector bytes(chars.size());
    std::memcpy(bytes.data(), chars.data(), chars.size());
    const auto summary = Summarise(bytes);
    const auto found = expected.find(name);
    ASSERT_NE(found, expected.end()) << name << " is new: add its layout";
    const auto& e = found->second;
    EXPECT_EQ(summary.version, e.version) << name;
    EXPECT_EQ(Types(summary), e.types) << name;
    EXPECT_EQ(summary.trackCount, e.tracks) << name;
    EXPECT_EQ(summary.playlistCount, e.playlists) << name;
    EXPECT_EQ(summary.signature.hashingScheme, e.scheme) << name;
    EXPECT_EQ(summary.intact, e.intact) << name;
  }
}

}  // namespace
}  // namespace halyard
