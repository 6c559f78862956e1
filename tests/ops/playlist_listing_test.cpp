// KvListPlaylists and KvGetPlaylistTracks over built databases, databases libgpod wrote and
// databases of real devices, against libgpod's reading of the same bytes.
#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "Qo_Halyard.h"
#include "itdb/device_fixture.h"
#include "support/gpod_peer.h"
#include "support/test_data.h"
#include "text/utf8.h"

namespace halyard {
namespace {

using test::BuildDatabase;
using test::ByteVector;
using test::DatabaseShape;
using test::GpodLibraryPeer;
using test::SimpleTracks;

const QoChar* Q(const char16_t* text) {
  return reinterpret_cast<const QoChar*>(text);
}

std::u16string Name(const PlaylistDetails& details) {
  std::u16string text;
  for (std::size_t i = 0; i < 256 && details.name[i] != 0; ++i) text.push_back(details.name[i]);
  return text;
}

// The builder's playlist ids: the n-th playlist of the set, the master being 0.
constexpr std::uint64_t BuiltId(std::uint32_t n) {
  return 0x0123456710000000ull + n;
}

PlaylistDetails Blank() {
  PlaylistDetails blank;
  std::memset(&blank, 0xA5, sizeof blank);
  blank.structSize = sizeof blank;
  return blank;
}

bool IsBlank(const PlaylistDetails& record) {
  const PlaylistDetails blank = Blank();
  return std::memcmp(&record, &blank, sizeof blank) == 0;
}

// `image` with every type-3 data set retyped 0x7F, when a type-2 set is there to be read.
ByteVector WithoutType3(ByteVector image) {
  std::vector<std::size_t> type3;
  bool type2 = false;
  const std::size_t end = std::min<std::size_t>(test::U32At(image, 8), image.size());
  for (std::size_t at = test::U32At(image, 4); at + 16 <= end; at += test::U32At(image, at + 8)) {
    if (test::TagAt(image, at) != "mhsd" || test::U32At(image, at + 8) == 0) break;
    const std::uint32_t type = test::U32At(image, at + 12);
    type2 = type2 || type == 2;
    if (type == 3) type3.push_back(at);
  }
  if (type2) {
    for (const std::size_t at : type3) test::SetU32(image, at + 12, 0x7F);
  }
  return image;
}

class PlaylistListingTest : public test::DeviceTest {
 protected:
  std::vector<PlaylistDetails> ListAll() {
    const std::int32_t count = KvListPlaylists(Q(u"E:\\"), nullptr, 0);
    EXPECT_GE(count, 0);
    std::vector<PlaylistDetails> records(static_cast<std::size_t>(std::max(count, 0)), Blank());
    EXPECT_EQ(KvListPlaylists(Q(u"E:\\"), records.data(), count), count);
    return records;
  }
  std::vector<std::int32_t> Members(std::uint64_t id) {
    const std::int32_t count = KvGetPlaylistTracks(Q(u"E:\\"), id, nullptr, 0);
    EXPECT_GE(count, 0);
    std::vector<std::int32_t> ids(static_cast<std::size_t>(std::max(count, 0)), -7);
    EXPECT_EQ(KvGetPlaylistTracks(Q(u"E:\\"), id, ids.data(), count), count);
    return ids;
  }

  // Every playlist libgpod reads from the device's database, in order, with its kind, name and
  // members. libgpod reads the type-3 set when there is one, the listing the type-2 one: libgpod
  // is given the database with its type-3 sets retyped to a type nobody reads, when it has a
  // type-2 set (the original when libgpod refuses that). Ids that several playlists share (some
  // software writes one for all) are not compared by their members.
  //
  // Databases of other software: libgpod orders members by the position in each item's data
  // record where the listing keeps the items' order in the file, names a master without a title
  // record "Master-PL" and reads no members of a master whose items keep their strings outside
  // them (the oldest layout); members are compared as sets there, and those two as the file has
  // them.
  void ExpectAgreesWithLibgpod(bool inOrder) {
    auto library = GpodLibraryPeer::Read(WithoutType3(Database()));
    if (!library) library = GpodLibraryPeer::Read(Database());
    ASSERT_TRUE(library) << "libgpod refused the database";
    const auto listed = ListAll();
    std::multiset<std::uint64_t> ids;
    for (const auto& playlist : listed) ids.insert(playlist.playlistId);
    ASSERT_EQ(listed.size(), library->playlists.size());
    for (std::size_t i = 0; i < listed.size(); ++i) {
      const auto& g = library->playlists[i];
      SCOPED_TRACE(g.name);
      const std::uint32_t kind = g.master     ? QO_PLAYLIST_MASTER
                                 : g.podcasts ? QO_PLAYLIST_PODCASTS
                                 : g.smart    ? QO_PLAYLIST_SMART
                                              : QO_PLAYLIST_NORMAL;
      EXPECT_EQ(listed[i].kind, kind);
      const bool untitledMaster = g.master && !inOrder && Name(listed[i]).empty();
      if (!untitledMaster) {
        EXPECT_EQ(ToUtf8(Name(listed[i])), g.name);
      }
      EXPECT_EQ(listed[i].reserved, 0u);
      if (g.master && !inOrder && g.members.empty()) continue;
      // libgpod groups a podcasts playlist's episodes under headers of its own making.
      EXPECT_EQ(listed[i].trackCount, g.members.size());
      if (g.podcasts || ids.count(listed[i].playlistId) > 1) continue;
      const auto members = Members(listed[i].playlistId);
      std::vector<std::uint32_t> expected = g.members;
      std::vector<std::uint32_t> got(members.begin(), members.end());
      if (!inOrder) {
        std::sort(expected.begin(), expected.end());
        std::sort(got.begin(), got.end());
      }
      EXPECT_EQ(got, expected);
    }
  }
};

TEST_F(PlaylistListingTest, ListsTheShownSetMasterFirstWithMembersInOrder) {
  for (const int dataSets : {2, 3, 4}) {
    SCOPED_TRACE(testing::Message() << dataSets << " data sets");
    DatabaseShape shape;
    shape.dataSetCount = dataSets;
    shape.tracks = SimpleTracks(4);
    shape.playlists = {{u"Mix", {3, 1, 3}}, {u"Empty", {}}};
    Install(BuildDatabase(shape));
    const auto listed = ListAll();
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0].kind, static_cast<std::uint32_t>(QO_PLAYLIST_MASTER));
    EXPECT_EQ(Name(listed[0]), u"iPod");
    EXPECT_EQ(listed[0].trackCount, 4u);
    EXPECT_EQ(listed[1].kind, static_cast<std::uint32_t>(QO_PLAYLIST_NORMAL));
    EXPECT_EQ(Name(listed[1]), u"Mix");
    EXPECT_EQ(listed[1].playlistId, BuiltId(1));
    EXPECT_EQ(listed[1].trackCount, 3u);
    EXPECT_EQ(listed[2].trackCount, 0u);
    EXPECT_EQ(Members(BuiltId(1)), (std::vector<std::int32_t>{3, 1, 3}));
    EXPECT_EQ(Members(BuiltId(0)), (std::vector<std::int32_t>{1, 2, 3, 4}));
    EXPECT_TRUE(Members(BuiltId(2)).empty());
  }
}

TEST_F(PlaylistListingTest, ReadsTheType3SetWhenThereIsNoType2) {
  DatabaseShape shape;
  shape.dataSetCount = 2;
  shape.tracks = SimpleTracks(2);
  shape.playlists = {{u"Mix", {2}}};
  auto built = BuildDatabase(shape);
  test::SetU32(built.bytes, built.at.playlistSet + 12, 3);
  Install(built.bytes);
  const auto listed = ListAll();
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(Name(listed[1]), u"Mix");
  EXPECT_EQ(Members(BuiltId(1)), (std::vector<std::int32_t>{2}));
}

TEST_F(PlaylistListingTest, CutsToMaxCountAndLeavesTheRestAlone) {
  DatabaseShape shape;
  shape.tracks = SimpleTracks(3);
  shape.playlists = {{u"Mix", {1, 2, 3}}};
  Install(BuildDatabase(shape));
  std::vector<PlaylistDetails> records(2, Blank());
  ASSERT_EQ(KvListPlaylists(Q(u"E:\\"), records.data(), 1), 1);
  EXPECT_EQ(records[0].kind, static_cast<std::uint32_t>(QO_PLAYLIST_MASTER));
  EXPECT_TRUE(IsBlank(records[1]));
  std::int32_t ids[3] = {-7, -7, -7};
  ASSERT_EQ(KvGetPlaylistTracks(Q(u"E:\\"), BuiltId(1), ids, 2), 2);
  EXPECT_EQ(ids[0], 1);
  EXPECT_EQ(ids[1], 2);
  EXPECT_EQ(ids[2], -7);
}

TEST_F(PlaylistListingTest, FailuresWriteNothingAndLogALine) {
  DatabaseShape shape;
  shape.tracks = SimpleTracks(2);
  auto built = BuildDatabase(shape);
  Install(built);
  std::vector<PlaylistDetails> records(1, Blank());
  records[0].structSize = sizeof(PlaylistDetails) - 8;
  const PlaylistDetails before = records[0];
  EXPECT_EQ(KvListPlaylists(Q(u"E:\\"), records.data(), 1), QO_LIST_BAD_SIZE);
  EXPECT_EQ(std::memcmp(&records[0], &before, sizeof before), 0);
  std::int32_t id = -7;
  EXPECT_EQ(KvGetPlaylistTracks(Q(u"E:\\"), 0x1234, &id, 1), QO_LIST_NO_SUCH_PLAYLIST);
  EXPECT_EQ(id, -7);
  EXPECT_EQ(KvListPlaylists(Q(u"Q:\\"), nullptr, 0), QO_LIST_NOT_READ);
  EXPECT_EQ(KvGetPlaylistTracks(Q(u"E:\\0123456789"), BuiltId(0), nullptr, 0), QO_LIST_NOT_READ);

  test::SetU32(built.bytes, built.at.playlists[0] + 8, 0x7FFFFFF0u);  // past its data set
  Install(built.bytes);
  records[0] = Blank();
  EXPECT_EQ(KvListPlaylists(Q(u"E:\\"), records.data(), 1), QO_LIST_DAMAGED);
  EXPECT_TRUE(IsBlank(records[0]));
  EXPECT_EQ(KvGetPlaylistTracks(Q(u"E:\\"), BuiltId(0), &id, 1), QO_LIST_DAMAGED);
  EXPECT_EQ(id, -7);

  const auto lines = Lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(std::find(lines.begin(), lines.end(), u"In the function of KvListPlaylists.\r"),
            lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      u"KvGetPlaylistTracks error: no playlist 0000000000001234.\r"),
            lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), u"KvListPlaylists error: no device.\r"),
            lines.end());
}

TEST_F(PlaylistListingTest, AgreesWithLibgpodOnWhatItWrote) {
  if (!test::Gpod::Available()) GTEST_SKIP() << "libgpod was not found at build time";
  const auto written = GpodLibraryPeer::Write({
      {"Wonder", "Queen", "Hits", "Rock", 2, ":iPod_Control:Music:F00:W.mp3"},
      {"Anthem", "Abba", "Gold", "Pop", 1, ":iPod_Control:Music:F01:A.mp3"},
      {"Episode", "Host", "Show", "Podcast", 1, ":iPod_Control:Music:F00:E.mp3"},
  });
  ASSERT_TRUE(written);
  Install(*written);
  ExpectAgreesWithLibgpod(true);
  const auto listed = ListAll();
  EXPECT_EQ(listed.size(), 4u);  // master, a normal, the podcasts and a smart playlist
}

TEST_F(PlaylistListingTest, AgreesWithLibgpodOnRealDatabases) {
  if (!test::Gpod::Available()) GTEST_SKIP() << "libgpod was not found at build time";
  const auto files = test::RealWorldFiles("databases");
  if (files.empty()) GTEST_SKIP() << "no databases from real devices beside the checkout";
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    Install(test::FileBytes(file));
    ExpectAgreesWithLibgpod(false);
  }
}

}  // namespace
}  // namespace halyard
