// The test database builder is checked against libgpod, so that the tests built on it start
// from databases another reader accepts.
#include <gtest/gtest.h>

#include "support/db_builder.h"
#include "support/gpod_peer.h"

namespace halyard::test {
namespace {

TEST(DbBuilderTest, LibgpodReadsEveryLayoutTheBuilderMakes) {
  if (!Gpod::Available()) GTEST_SKIP() << "libgpod peer not built";
  for (int sets : {2, 3, 4, 5}) {
    SCOPED_TRACE(sets);
    TrackShape odd = SimpleTrack(9, u"Ünïcödé");
    odd.otherStrings = {{4, u"Artist"}, {3, u"Album"}};
    odd.headerLength = 436;
    auto tracks = SimpleTracks(3, 57);
    tracks.push_back(odd);
    const auto db =
        BuildDatabase({.dataSetCount = sets,
                       .tracks = tracks,
                       .masterIndexes = {MasterIndex::Sort, MasterIndex::Jump, MasterIndex::Sort},
                       .playlists = {{u"Mix", {59, 9, 57}}, {u"Empty", {}}},
                       .albumItems = 2});
    EXPECT_EQ(U32At(db.bytes, 8), db.bytes.size());
    const auto parsed = Gpod::Parse(db.bytes);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->TrackIds(), (std::vector<std::uint32_t>{57, 58, 59, 9}));
    EXPECT_EQ(parsed->tracks[3].title,
              "\xC3\x9Cn\xC3\xAF"
              "c\xC3\xB6"
              "d\xC3\xA9");
    EXPECT_EQ(parsed->tracks[3].ipodPath, ":iPod_Control:Music:F00:T9.mp3");
    EXPECT_EQ(parsed->tracks[0].size, 1057u);
    ASSERT_EQ(parsed->playlists.size(), 3u);
    ASSERT_NE(parsed->Master(), nullptr);
    EXPECT_EQ(parsed->Master()->members, (std::vector<std::uint32_t>{57, 58, 59, 9}));
    EXPECT_EQ(parsed->playlists[1].name, "Mix");
    EXPECT_EQ(parsed->playlists[1].members, (std::vector<std::uint32_t>{59, 9, 57}));
    EXPECT_TRUE(parsed->playlists[2].members.empty());
  }
}

TEST(DbBuilderTest, PositionsPointAtTheRecordsTheyName) {
  const auto db = BuildDatabase({.dataSetCount = 4,
                                 .tracks = SimpleTracks(2),
                                 .masterIndexes = {MasterIndex::Jump},
                                 .playlists = {{u"Mix", {2}}}});
  const auto& at = db.at;
  EXPECT_EQ(TagAt(db.bytes, at.albumList), "mhsd");
  EXPECT_EQ(TagAt(db.bytes, at.albumListHeader), "mhla");
  EXPECT_EQ(TagAt(db.bytes, at.trackListHeader), "mhlt");
  EXPECT_EQ(TagAt(db.bytes, at.tracks[1]), "mhit");
  EXPECT_EQ(TagAt(db.bytes, at.trackStrings[1][1]), "mhod");
  EXPECT_EQ(TagAt(db.bytes, at.playlistListHeader), "mhlp");
  EXPECT_EQ(TagAt(db.bytes, at.playlists[1]), "mhyp");
  EXPECT_EQ(U32At(db.bytes, at.playlistStrings[0][2] + 12), 53u);
  EXPECT_EQ(TagAt(db.bytes, at.playlistItems[1][0]), "mhip");
  EXPECT_EQ(U32At(db.bytes, at.playlistItems[1][0] + 24), 2u);
  EXPECT_EQ(at.playlistCopy, at.playlistSet + U32At(db.bytes, at.playlistSet + 8));
  EXPECT_EQ(U32At(db.bytes, at.playlistCopy + 12), 2u);
}

}  // namespace
}  // namespace halyard::test
