// The checker is the oracle of the round trips, the interrupted rewrites and the fuzz targets:
// it must accept what the device software writes and flag each kind of damage it claims to see.
#include "support/db_checker.h"

#include <gtest/gtest.h>

#include "support/db_builder.h"

namespace halyard::test {
namespace {

DatabaseShape ShapeOf(int dataSetCount) {
  DatabaseShape shape;
  shape.dataSetCount = dataSetCount;
  shape.tracks = SimpleTracks(4, 10);
  shape.masterIndexes = {MasterIndex::Sort, MasterIndex::Jump, MasterIndex::Sort};
  shape.playlists = {{u"Odd", {10, 12}}, {u"Empty", {}}, {u"Last", {13}}};
  shape.albumItems = dataSetCount >= 4 ? 2 : 0;
  return shape;
}

TEST(DbChecker, AcceptsBuiltDatabasesAndReportsTheirContent) {
  for (int count : {2, 3, 4, 5}) {
    SCOPED_TRACE(count);
    const auto built = BuildDatabase(ShapeOf(count));
    const auto check = CheckDatabase(built.bytes);
    EXPECT_TRUE(check.Consistent()) << check.Report();
    EXPECT_EQ(check.dataSetCount, count);
    EXPECT_EQ(check.TrackIds(), (std::vector<std::int32_t>{10, 11, 12, 13}));
    ASSERT_EQ(check.playlists.size(), 4u);
    EXPECT_EQ(check.playlists[0].items, (std::vector<std::int32_t>{10, 11, 12, 13}));
    EXPECT_EQ(check.playlists[1].name, u"Odd");
    EXPECT_EQ(check.playlists[1].items, (std::vector<std::int32_t>{10, 12}));
    EXPECT_TRUE(check.playlists[2].items.empty());
    EXPECT_EQ(check.tracks[2].title, u"Track 12");
    EXPECT_EQ(check.tracks[2].location, u":iPod_Control:Music:F00:T12.mp3");
    EXPECT_EQ(check.albumItems, count >= 4 ? 2 : 0);
  }
}

TEST(DbChecker, AcceptsAnEmptyDatabase) {
  DatabaseShape shape;
  shape.masterIndexes = {MasterIndex::Sort};
  const auto check = CheckDatabase(BuildDatabase(shape).bytes);
  EXPECT_TRUE(check.Consistent()) << check.Report();
  EXPECT_TRUE(check.tracks.empty());
}

TEST(DbChecker, FlagsEachKindOfDamage) {
  const BuiltDatabase base = BuildDatabase(ShapeOf(3));
  const Positions& at = base.at;
  struct Case {
    const char* name;
    std::size_t offset;
    std::int64_t delta;  // added to the 32-bit value at `offset`
  };
  const Case cases[] = {
      {"database length", 8, 1},
      {"data set count", 20, 1},
      {"track list length", at.trackList + 8, -4},
      {"track count", at.trackListHeader + 8, 1},
      {"track length", at.tracks[1] + 8, 2},
      {"track string count", at.tracks[1] + 12, -1},
      {"title length", at.trackStrings[0][0] + 28, 2},
      {"duplicate track id", at.tracks[1] + 16, -1},
      {"playlist count", at.playlistListHeader + 8, -1},
      {"master item count", at.playlists[0] + 16, -1},
      {"master length", at.playlists[0] + 8, 4},
      {"sort index count", at.playlistStrings[0][2] + 28, 1},
      {"sort index entry", at.playlistStrings[0][2] + 72, 1},
      {"jump table length", at.playlistStrings[0][3] + 8, 4},
      {"item names no track", at.playlistItems[1][0] + 24, 100},
      {"item length", at.playlistItems[1][1] + 8, -44},
      {"copy differs", at.playlistCopy + (at.playlistStrings[1][0] - at.playlistSet) + 40, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ByteVector bytes = base.bytes;
    SetU32(bytes, c.offset, static_cast<std::uint32_t>(U32At(bytes, c.offset) + c.delta));
    EXPECT_FALSE(CheckDatabase(bytes).Consistent());
  }
}

TEST(DbChecker, FlagsEveryTruncationWithoutReadingPastTheEnd) {
  const ByteVector bytes = BuildDatabase(ShapeOf(4)).bytes;
  for (std::size_t size = 0; size < bytes.size(); size += 7) {
    const ByteVector cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
    EXPECT_FALSE(CheckDatabase(cut).Consistent()) << size;
  }
}

}  // namespace
}  // namespace halyard::test
