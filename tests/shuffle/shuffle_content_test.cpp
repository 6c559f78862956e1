// What a shuffle's iTunesSD takes from the database (tracks in list order, the playlists of the
// type-2 data set without the empty ones, podcasts last) and which form each shuffle reads.
#include "shuffle/shuffle_content.h"

#include <gtest/gtest.h>

#include <string>

#include "support/db_builder.h"
#include "support/test_data.h"

namespace halyard::shuffle {
namespace {

using test::ByteVector;

// Builds a database with track ids 10 to 13, patches the fields the builder has no setting for,
// and checks the converted result. The shuffle's playlists name tracks by their place in the track
// list, counted from 0, and not by id.
TEST(ShuffleContent, TracksInListOrderAndNonEmptyPlaylistsPodcastsLast) {
  test::DatabaseShape shape;
  // With three data sets the builder writes the tracks, the playlists as type 3 and a copy of them
  // as type 2.
  shape.dataSetCount = 3;
  shape.tracks = test::SimpleTracks(4, 10);
  shape.tracks[1].location = u":iPod_Control:Music:F01:SONG.m4a";
  shape.tracks[1].fileType = test::kFileTypeM4a;
  // Id 99 belongs to no track, and the Empty list has no items. Both must be gone from the result.
  shape.playlists = {{u"Podcasts", {13}}, {u"Empty", {}}, {u"Mix", {12, 99, 10}}};
  test::BuiltDatabase built = test::BuildDatabase(shape);
  ByteVector& image = built.bytes;
  // Track 13 a podcast, track 11 skipped when shuffling; the first list becomes the podcast list
  // in the type-2 data set, the one the shuffle's lists come from.
  test::SetU32(image, built.at.tracks[3] + 0xD0, 4);
  image[built.at.tracks[1] + 0xA5] = std::byte{1};
  // Overwrites the low four bytes of the database id of track 12, which is why the check below
  // masks the id to 32 bits.
  test::SetU32(image, built.at.tracks[2] + 0x70, 0xABCDEF01u);
  auto database = itdb::model::ParseDatabase(image);
  ASSERT_TRUE(database.has_value());
  auto* list = itdb::model::FindList(*database, itdb::model::data_set::kPlaylists);
  ASSERT_NE(list, nullptr);
  // The builder puts a master list in front of the three named ones, so child 1 is Podcasts. The
  // size is asserted first because the next line indexes into the children.
  ASSERT_EQ(list->children.size(), 4u);
  ASSERT_TRUE(list->children[1].SetU8(42, 1));

  const SdContent content = ContentOf(*database);
  ASSERT_EQ(content.tracks.size(), 4u);
  // The database separates folders with colons, the shuffle with slashes:
  // ":iPod_Control:Music:F00:T10.mp3" becomes the path expected here.
  EXPECT_EQ(content.tracks[0].path, u"/iPod_Control/Music/F00/T10.mp3");
  EXPECT_EQ(content.tracks[1].path, u"/iPod_Control/Music/F01/SONG.m4a");
  EXPECT_EQ(content.tracks[0].fileType, sd_file_type::kMp3);
  EXPECT_EQ(content.tracks[1].fileType, sd_file_type::kAac);
  EXPECT_FALSE(content.tracks[1].playInShuffle);
  EXPECT_TRUE(content.tracks[0].playInShuffle);
  EXPECT_TRUE(content.tracks[3].podcast);
  EXPECT_EQ(content.tracks[2].dbId & 0xFFFFFFFFu, 0xABCDEF01u);
  // Four lists go in and three come out. Empty is dropped, and Podcasts moves from second place to
  // behind Mix.
  ASSERT_EQ(content.playlists.size(), 3u);
  EXPECT_EQ(content.playlists[0], (SdPlaylist{sd_playlist_type::kMaster, 0, {0, 1, 2, 3}}));
  EXPECT_EQ(content.playlists[1].type, sd_playlist_type::kNormal);
  // Mix holds ids 12, 99 and 10. They become places 2 and 0, in the playlist's own order, with 99
  // left out.
  EXPECT_EQ(content.playlists[1].tracks, (std::vector<std::uint32_t>{2, 0}));
  EXPECT_NE(content.playlists[1].id, 0u);
  EXPECT_EQ(content.playlists[2].type, sd_playlist_type::kPodcasts);
  EXPECT_EQ(content.playlists[2].tracks, (std::vector<std::uint32_t>{3}));
}

// Converts a real database and compares the result with the iTunesSD from the same sample set, so
// the expected entries come from a file and not from this test.
TEST(ShuffleContent, RealShuffleDatabaseGivesTheEntriesOfItsITunesSd) {
  const std::string db = test::RealWorldPath("databases/shuffle4-iTunesDB");
  if (db.empty()) GTEST_SKIP() << "no realworld folder";
  const auto database = itdb::model::ParseDatabase(test::FileBytes(db));
  ASSERT_TRUE(database.has_value());
  const auto real = ReadItunesSd(test::FileBytes(test::RealWorldPath("shuffle/shuffle4-iTunesSD")));
  ASSERT_TRUE(real.has_value());
  const SdContent content = ContentOf(*database);
  EXPECT_EQ(content.tracks, real->content.tracks);
  EXPECT_EQ(content.playlists, real->content.playlists);
}

// Gives a default identity when the sample is not there, so a caller that needs real values checks
// for the folder first, as the test below does.
device::DeviceIdentity Extended(const std::string& name) {
  const std::string path = test::RealWorldPath("sysinfo/ipodsysinfo-" + name);
  if (path.empty()) return {};
  return device::ReadSysInfoExtended(test::FileBytes(path));
}

// Each case goes from a device description file to the form chosen for it. The nano is the
// counterexample: it is no shuffle, so it must get no form at all.
TEST(ShuffleContent, FormatByShadowDbVersionElseByGeneration) {
  if (test::RealWorldPath("sysinfo").empty()) GTEST_SKIP() << "no realworld folder";
  const struct {
    const char* file;
    std::optional<SdFormat> format;
  } kCases[] = {
      {"iPod_shuffle_1st_generation-SysInfoExtended.plist", SdFormat::First},
      {"iPod_shuffle_2nd_generation-SysInfoExtended.plist", SdFormat::First},
      {"iPod_shuffle_3rd_generation-SysInfoExtended.plist", SdFormat::Second},
      {"iPod_shuffle_4th_generation-SysInfoExtended.plist", SdFormat::Second},
      {"iPod_nano_3rd_generation-SysInfoExtended.plist", std::nullopt},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(FormatFor(Extended(c.file)), c.format);
  }
  EXPECT_EQ(Extended("iPod_shuffle_3rd_generation-SysInfoExtended.plist").shadowDbVersion, 2u);
  // A stated form wins over the generation; a shuffle whose generation is unknown has none.
  device::DeviceIdentity stated = Extended("iPod_shuffle_4th_generation-SysInfoExtended.plist");
  // The fourth generation gives the second form in the table above. Stating version 1 on the same
  // identity must turn that into the first form.
  stated.shadowDbVersion = 1;
  EXPECT_EQ(FormatFor(stated), SdFormat::First);
  device::DeviceIdentity plain;
  plain.modelNumber = "xA546";  // shuffle 2nd generation, from SysInfo alone
  EXPECT_EQ(FormatFor(plain), SdFormat::First);
}

}  // namespace
}  // namespace halyard::shuffle
