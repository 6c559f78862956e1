// KvCreatePlaylist, KvUpdatePlaylist and KvDeletePlaylist: what libgpod reads of every playlist
// they write, the playlists libgpod wrote changed, the real databases the writers take, and the
// refusals that leave the device as it was.
#include <algorithm>
#include <cstring>
#include <functional>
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

constexpr std::uint64_t kBuiltMaster = 0x0123456710000000ull;
constexpr std::uint64_t kBuiltMix = 0x0123456710000001ull;

class PlaylistWritersTest : public test::DeviceTest {
 protected:
  std::vector<PlaylistDetails> Playlists() {
    const std::int32_t count = KvListPlaylists(Q(u"E:\\"), nullptr, 0);
    std::vector<PlaylistDetails> records(static_cast<std::size_t>(std::max(count, 0)));
    if (!records.empty()) records[0].structSize = sizeof(PlaylistDetails);
    EXPECT_EQ(KvListPlaylists(Q(u"E:\\"), records.data(), count), count);
    return records;
  }
  std::vector<std::int32_t> Members(std::uint64_t id) {
    const std::int32_t count = KvGetPlaylistTracks(Q(u"E:\\"), id, nullptr, 0);
    std::vector<std::int32_t> ids(static_cast<std::size_t>(std::max(count, 0)));
    EXPECT_EQ(KvGetPlaylistTracks(Q(u"E:\\"), id, ids.data(), count), count);
    return ids;
  }
  std::int32_t Create(const char16_t* name, const std::vector<std::int32_t>& members,
                      std::uint64_t* id) {
    DeviceSpace space{};
    const std::int32_t result = KvCreatePlaylist(
        Q(u"E:\\"), Q(name), members.data(), static_cast<std::int32_t>(members.size()), id, &space);
    if (result == QO_RESULT_OK) {
      EXPECT_GT(space.totalMb, 0);
    }
    return result;
  }
  std::int32_t Update(std::uint64_t id, const char16_t* name,
                      const std::vector<std::int32_t>* members) {
    return KvUpdatePlaylist(Q(u"E:\\"), id, name ? Q(name) : nullptr,
                            members ? members->data() : nullptr,
                            members ? static_cast<std::int32_t>(members->size()) : -1, nullptr);
  }

  // libgpod's playlist `name` of the database on the device, in both playlist data sets: it
  // reads the type-3 set, and the type-2 one once the type-3 set is retyped.
  void ExpectGpodReads(const std::string& name, const std::vector<std::uint32_t>& members,
                       bool present = true) {
    if (!test::Gpod::Available()) return;
    for (const bool type2 : {false, true}) {
      SCOPED_TRACE(type2 ? "type-2 set" : "first set libgpod reads");
      ByteVector image = Database();
      if (type2) image = RetypedType3(image);
      const auto library = GpodLibraryPeer::Read(image);
      ASSERT_TRUE(library) << "libgpod refused the database";
      const auto found = std::find_if(library->playlists.begin(), library->playlists.end(),
                                      [&](const auto& p) { return p.name == name; });
      ASSERT_EQ(found != library->playlists.end(), present) << name;
      if (!present) continue;
      EXPECT_FALSE(found->master || found->smart || found->podcasts);
      EXPECT_EQ(found->members, members);
    }
  }

  // `image` with its type-3 data sets retyped 0x7F (a type nobody reads) when it has a type-2
  // one, so that libgpod reads the type-2 set.
  static ByteVector RetypedType3(ByteVector image) {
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

  // Every track record as KvListTracks fills it.
  std::vector<TrackDetails> TrackListing() {
    const std::int32_t count = KvListTracks(Q(u"E:\\"), nullptr, 0, nullptr);
    std::vector<TrackDetails> tracks(static_cast<std::size_t>(std::max(count, 0)) + 1);
    tracks[0].structSize = sizeof(TrackDetails);
    EXPECT_EQ(KvListTracks(Q(u"E:\\"), tracks.data(), count, nullptr), count);
    tracks.resize(tracks.size() - 1);
    return tracks;
  }
  static bool SameRecords(const auto& one, const auto& other) {
    return one.size() == other.size() &&
           (one.empty() || std::memcmp(one.data(), other.data(), one.size() * sizeof(one[0])) == 0);
  }

  // The tracks and the playlists that were there before, as `tracks` and `playlists` say, with
  // the members `members` lists for each: a playlist writer changes none of them.
  void ExpectOthersKept(const std::vector<TrackDetails>& tracks,
                        const std::vector<PlaylistDetails>& playlists,
                        const std::vector<std::vector<std::int32_t>>& members) {
    EXPECT_TRUE(SameRecords(TrackListing(), tracks)) << "the tracks are not listed as before";
    auto now = Playlists();
    ASSERT_GE(now.size(), playlists.size());
    now.resize(playlists.size());
    EXPECT_TRUE(SameRecords(now, playlists)) << "the other playlists are not listed as before";
    for (std::size_t i = 0; i < playlists.size(); ++i) {
      EXPECT_EQ(Members(playlists[i].playlistId), members[i]) << i;
    }
  }

  // Creates a playlist, renames it, refills it and deletes it again, checking after each step
  // what both readers see and that the tracks and the other playlists stay as they were; the
  // database ends as it began, byte for byte.
  void RoundTrip(const std::vector<std::int32_t>& members,
                 const std::vector<std::int32_t>& refill) {
    const ByteVector original = Database();
    const auto before = Playlists();
    const auto tracks = TrackListing();
    std::vector<std::vector<std::int32_t>> beforeMembers;
    for (const auto& playlist : before) beforeMembers.push_back(Members(playlist.playlistId));
    std::uint64_t id = 0;
    ASSERT_EQ(Create(u"Road \U0001F697", members, &id), QO_RESULT_OK);
    ASSERT_NE(id, 0u);
    auto listed = Playlists();
    ASSERT_EQ(listed.size(), before.size() + 1);
    EXPECT_EQ(listed.back().playlistId, id);
    EXPECT_EQ(listed.back().kind, static_cast<std::uint32_t>(QO_PLAYLIST_NORMAL));
    EXPECT_EQ(Name(listed.back()), u"Road \U0001F697");
    EXPECT_EQ(Members(id), members);
    EXPECT_EQ(Backup(), original);
    ExpectGpodReads("Road \xF0\x9F\x9A\x97", {members.begin(), members.end()});
    ExpectOthersKept(tracks, before, beforeMembers);

    ASSERT_EQ(Update(id, u"Trip", nullptr), QO_RESULT_OK);
    EXPECT_EQ(Name(Playlists().back()), u"Trip");
    EXPECT_EQ(Members(id), members);
    ASSERT_EQ(Update(id, nullptr, &refill), QO_RESULT_OK);
    EXPECT_EQ(Name(Playlists().back()), u"Trip");
    EXPECT_EQ(Members(id), refill);
    ExpectGpodReads("Trip", {refill.begin(), refill.end()});
    ExpectOthersKept(tracks, before, beforeMembers);

    ASSERT_EQ(KvDeletePlaylist(Q(u"E:\\"), id, nullptr), QO_RESULT_OK);
    EXPECT_EQ(Playlists().size(), before.size());
    EXPECT_EQ(KvGetPlaylistTracks(Q(u"E:\\"), id, nullptr, 0), QO_LIST_NO_SUCH_PLAYLIST);
    ExpectGpodReads("Trip", {}, false);
    ExpectOthersKept(tracks, before, beforeMembers);
    EXPECT_TRUE(Database() == original) << "the database did not come back as it was";
  }
};

TEST_F(PlaylistWritersTest, MadeRenamedRefilledAndRemovedInEveryPlaylistSet) {
  for (const int dataSets : {2, 3, 4}) {
    SCOPED_TRACE(testing::Message() << dataSets << " data sets");
    DatabaseShape shape;
    shape.dataSetCount = dataSets;
    shape.tracks = SimpleTracks(4);
    shape.playlists = {{u"Mix", {2}}};
    Install(BuildDatabase(shape));
    RoundTrip({3, 1, 3}, {4, 2});
    RoundTrip({}, {1});
  }
}

TEST_F(PlaylistWritersTest, ChangesThePlaylistsLibgpodWroteAndKeepsTheFixedOnes) {
  if (!test::Gpod::Available()) GTEST_SKIP() << "libgpod was not found at build time";
  const auto written = GpodLibraryPeer::Write({
      {"Wonder", "Queen", "Hits", "Rock", 2, ":iPod_Control:Music:F00:W.mp3"},
      {"Anthem", "Abba", "Gold", "Pop", 1, ":iPod_Control:Music:F01:A.mp3"},
      {"Episode", "Host", "Show", "Podcast", 1, ":iPod_Control:Music:F00:E.mp3"},
  });
  ASSERT_TRUE(written);
  Install(*written);
  const auto listed = Playlists();
  ASSERT_EQ(listed.size(), 4u);
  const auto byKind = [&](std::uint32_t kind) {
    return std::find_if(listed.begin(), listed.end(), [&](const auto& p) { return p.kind == kind; })
        ->playlistId;
  };
  const auto masterMembers = Members(byKind(QO_PLAYLIST_MASTER));
  ASSERT_EQ(masterMembers.size(), 3u);
  const std::vector<std::int32_t> some = {masterMembers[2], masterMembers[0]};

  // The master, the smart and the podcasts playlist keep their members, and the master stays.
  const ByteVector before = Database();
  for (const std::uint32_t kind : {QO_PLAYLIST_MASTER, QO_PLAYLIST_SMART, QO_PLAYLIST_PODCASTS}) {
    SCOPED_TRACE(kind);
    EXPECT_EQ(Update(byKind(kind), nullptr, &some), QO_RESULT_PLAYLIST_FIXED);
  }
  EXPECT_EQ(KvDeletePlaylist(Q(u"E:\\"), byKind(QO_PLAYLIST_MASTER), nullptr),
            QO_RESULT_PLAYLIST_FIXED);
  EXPECT_TRUE(Database() == before);

  // Renamed, each keeps what it is; the smart playlist its rules, byte for byte.
  ASSERT_EQ(Update(byKind(QO_PLAYLIST_MASTER), u"Pocket", nullptr), QO_RESULT_OK);
  ASSERT_EQ(Update(byKind(QO_PLAYLIST_SMART), u"Clever", nullptr), QO_RESULT_OK);
  const auto renamed = GpodLibraryPeer::Read(Database());
  ASSERT_TRUE(renamed);
  const auto original = GpodLibraryPeer::Read(before);
  ASSERT_TRUE(original);
  ASSERT_EQ(renamed->playlists.size(), original->playlists.size());
  for (std::size_t i = 0; i < renamed->playlists.size(); ++i) {
    auto expected = original->playlists[i];
    if (expected.master) expected.name = "Pocket";
    if (expected.smart) expected.name = "Clever";
    EXPECT_EQ(renamed->playlists[i], expected) << i;
  }
  ASSERT_EQ(Update(byKind(QO_PLAYLIST_SMART), u"With A", nullptr), QO_RESULT_OK);
  ASSERT_EQ(Update(byKind(QO_PLAYLIST_MASTER), u"iPod", nullptr), QO_RESULT_OK);
  EXPECT_TRUE(Database() == before) << "renamed back, the database is not as libgpod wrote it";

  // Its normal playlist refilled and removed; a new one made beside them.
  const std::uint64_t odd = byKind(QO_PLAYLIST_NORMAL);
  ASSERT_EQ(Update(odd, u"Even", &some), QO_RESULT_OK);
  ExpectGpodReads("Even", {some.begin(), some.end()});
  ASSERT_EQ(KvDeletePlaylist(Q(u"E:\\"), odd, nullptr), QO_RESULT_OK);
  ExpectGpodReads("Even", {}, false);
  RoundTrip(some, {masterMembers[1]});
}

// The devices' own databases and their contents put into the layouts the first writers take.
TEST_F(PlaylistWritersTest, RealDatabasesTakeAPlaylistAndGiveItBack) {
  auto files = test::RealWorldFiles("databases");
  const auto reshaped = test::RealWorldFiles("databases-reshaped");
  files.insert(files.end(), reshaped.begin(), reshaped.end());
  if (files.empty()) GTEST_SKIP() << "no databases from real devices beside the checkout";
  int taken = 0;
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    Install(test::FileBytes(file));
    std::vector<TrackDetails> tracks(2);
    tracks[0].structSize = sizeof(TrackDetails);
    const std::int32_t count = KvListTracks(Q(u"E:\\"), tracks.data(), 2, nullptr);
    std::uint64_t probe = 0;
    const ByteVector original = Database();
    const std::int32_t result = Create(u"Probe", {}, &probe);
    if (result != QO_RESULT_OK) {
      // Refused (a device needing what the library does not write, or a signed database whose
      // key the test device does not give): nothing changed.
      EXPECT_TRUE(result == QO_RESULT_UNSUPPORTED || result == QO_RESULT_DAMAGED ||
                  result == QO_RESULT_KEY_UNKNOWN)
          << result;
      EXPECT_TRUE(Database() == original);
      continue;
    }
    ++taken;
    ASSERT_EQ(KvDeletePlaylist(Q(u"E:\\"), probe, nullptr), QO_RESULT_OK);
    ASSERT_TRUE(Database() == original);
    std::vector<std::int32_t> members;
    for (std::int32_t i = 0; i < std::min(count, 2); ++i) members.push_back(tracks[i].trackId);
    std::vector<std::int32_t> refill = members;
    std::reverse(refill.begin(), refill.end());
    if (!refill.empty()) refill.push_back(refill.front());
    RoundTrip(members, refill);
  }
  EXPECT_GT(taken, 0) << "no real database was taken";
}

TEST_F(PlaylistWritersTest, RefusalsChangeNothing) {
  DatabaseShape shape;
  shape.dataSetCount = 3;
  shape.tracks = SimpleTracks(3);
  shape.playlists = {{u"Mix", {2}}};
  auto built = BuildDatabase(shape);
  Install(built);
  const ByteVector before = Database();
  const std::int32_t one[] = {1};
  const std::int32_t missing[] = {1, 99};
  std::uint64_t id = 0x5A5A;
  DeviceSpace space{-7, -7};
  struct Case {
    const char* what;
    std::int32_t expected;
    std::int32_t result;
  };
  const Case cases[] = {
      {"create: no name", 1, KvCreatePlaylist(Q(u"E:\\"), nullptr, one, 1, &id, &space)},
      {"create: empty name", 1, KvCreatePlaylist(Q(u"E:\\"), Q(u""), one, 1, &id, &space)},
      {"create: count -1", 1, KvCreatePlaylist(Q(u"E:\\"), Q(u"A"), one, -1, &id, &space)},
      {"create: no ids", 1, KvCreatePlaylist(Q(u"E:\\"), Q(u"A"), nullptr, 1, &id, &space)},
      {"create: no id out", 1, KvCreatePlaylist(Q(u"E:\\"), Q(u"A"), one, 1, nullptr, &space)},
      {"create: no track", 12, KvCreatePlaylist(Q(u"E:\\"), Q(u"A"), missing, 2, &id, &space)},
      {"create: no device", 4, KvCreatePlaylist(Q(u"Q:\\"), Q(u"A"), one, 1, &id, &space)},
      {"update: no playlist", 12, KvUpdatePlaylist(Q(u"E:\\"), 77, Q(u"A"), one, 1, &space)},
      {"update: no track", 12,
       KvUpdatePlaylist(Q(u"E:\\"), kBuiltMix, nullptr, missing, 2, &space)},
      {"update: empty name", 1, KvUpdatePlaylist(Q(u"E:\\"), kBuiltMix, Q(u""), one, 1, &space)},
      {"update: count -2", 1, KvUpdatePlaylist(Q(u"E:\\"), kBuiltMix, Q(u"A"), one, -2, &space)},
      {"update: no ids", 1, KvUpdatePlaylist(Q(u"E:\\"), kBuiltMix, nullptr, nullptr, 2, &space)},
      {"update: no change", 1, KvUpdatePlaylist(Q(u"E:\\"), kBuiltMix, nullptr, one, -1, &space)},
      {"update: master", 13, KvUpdatePlaylist(Q(u"E:\\"), kBuiltMaster, nullptr, one, 1, &space)},
      {"delete: no playlist", 12, KvDeletePlaylist(Q(u"E:\\"), 77, &space)},
      {"delete: master", 13, KvDeletePlaylist(Q(u"E:\\"), kBuiltMaster, &space)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;
  EXPECT_EQ(id, 0x5A5Au);
  EXPECT_EQ(space.totalMb, -7);
  EXPECT_TRUE(Database() == before);
  EXPECT_FALSE(HasBackup());
  const auto lines = Lines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::u16string& line) {
                            return line.find(u" error: ") != std::u16string::npos;
                          }),
            static_cast<std::ptrdiff_t>(std::size(cases)));

  // A damaged database: refused by every writer.
  test::SetU32(built.bytes, built.at.playlists[1] + 8, 0x7FFFFFF0u);
  Install(built.bytes);
  EXPECT_EQ(KvCreatePlaylist(Q(u"E:\\"), Q(u"A"), one, 1, &id, nullptr), QO_RESULT_DAMAGED);
  EXPECT_EQ(KvUpdatePlaylist(Q(u"E:\\"), kBuiltMix, Q(u"A"), nullptr, -1, nullptr),
            QO_RESULT_DAMAGED);
  EXPECT_EQ(KvDeletePlaylist(Q(u"E:\\"), kBuiltMix, nullptr), QO_RESULT_DAMAGED);
  EXPECT_TRUE(Database() == built.bytes);
  EXPECT_FALSE(HasBackup());
}

TEST_F(PlaylistWritersTest, AnIdTwoPlaylistsOfOneSetShareIsNoPlaylistToChange) {
  DatabaseShape shape;
  shape.dataSetCount = 2;
  shape.tracks = SimpleTracks(2);
  shape.playlists = {{u"One", {1}}, {u"Two", {2}}};
  auto built = BuildDatabase(shape);
  test::SetU32(built.bytes, built.at.playlists[2] + 28, 0x10000001u);  // Two takes One's id
  Install(built);
  EXPECT_EQ(Update(kBuiltMix, u"A", nullptr), QO_RESULT_NO_SUCH_TRACK);
  EXPECT_EQ(KvDeletePlaylist(Q(u"E:\\"), kBuiltMix, nullptr), QO_RESULT_NO_SUCH_TRACK);
  EXPECT_TRUE(Database() == built.bytes);
}

// The playlist at `at` of the data set at `set` with its header cut to 28 bytes, too short for
// the id at 28: the bytes past it go and the lengths of the playlist, its set and the file follow.
void CutPlaylistHeader(ByteVector& image, std::size_t set, std::size_t at) {
  constexpr std::uint32_t kShort = 28;
  const std::uint32_t cut = test::U32At(image, at + 4) - kShort;
  image.erase(image.begin() + static_cast<std::ptrdiff_t>(at + kShort),
              image.begin() + static_cast<std::ptrdiff_t>(at + kShort + cut));
  test::SetU32(image, at + 4, kShort);
  for (const std::size_t total : {at + 8, set + 8, std::size_t{8}}) {
    test::SetU32(image, total, test::U32At(image, total) - cut);
  }
}

// The listing gives id 0 to a playlist stored with id 0 or with no room for one, and reads it by
// 0; the writers refuse 0 with 13, as it can name playlists of either set that are not the same
// one (Mix in the type-3 set, Two in the type-2 set below), and change nothing.
TEST_F(PlaylistWritersTest, APlaylistWithoutAnIdOfItsOwnIsListedButNeverChanged) {
  DatabaseShape shape;
  shape.dataSetCount = 3;
  shape.tracks = SimpleTracks(3);
  shape.playlists = {{u"Mix", {2, 3}}, {u"Two", {1}}};
  const auto built = BuildDatabase(shape);
  const auto& at = built.at;
  // Where a playlist of the first set (type 3) stands in its copy (type 2).
  const auto inCopy = [&](std::size_t playlist) {
    return at.playlistCopy + playlist - at.playlistSet;
  };
  struct Case {
    const char* what;
    std::function<void(ByteVector&)> damage;
    const char16_t* listedName;  // the type-2 playlist listed with id 0
    std::vector<std::int32_t> listedMembers;
  };
  const Case cases[] = {
      {"id 0 in both sets",
       [&](ByteVector& image) {
         for (const std::size_t p : {at.playlists[1], inCopy(at.playlists[1])}) {
           test::SetU32(image, p + 28, 0);
           test::SetU32(image, p + 32, 0);
         }
       },
       u"Mix",
       {2, 3}},
      {"id 0 for different playlists of the two sets",
       [&](ByteVector& image) {
         for (const std::size_t p : {at.playlists[1], inCopy(at.playlists[2])}) {
           test::SetU32(image, p + 28, 0);
           test::SetU32(image, p + 32, 0);
         }
       },
       u"Two",
       {1}},
      {"headers too short for an id",
       [&](ByteVector& image) {
         CutPlaylistHeader(image, at.playlistCopy, inCopy(at.playlists[1]));
         CutPlaylistHeader(image, at.playlistSet, at.playlists[1]);
       },
       u"Mix",
       {2, 3}},
  };
  const std::u16string kRefused =
      u"KvDeletePlaylist error: playlist 0000000000000000 has no id of its own and is not "
      u"changed.\r";
  std::ptrdiff_t refusals = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ByteVector image = built.bytes;
    c.damage(image);
    Install(image);
    const auto listed = Playlists();
    ASSERT_EQ(listed.size(), 3u);
    const auto zero = std::find_if(listed.begin(), listed.end(),
                                   [](const PlaylistDetails& p) { return p.playlistId == 0; });
    ASSERT_NE(zero, listed.end());
    EXPECT_EQ(Name(*zero), c.listedName);
    EXPECT_EQ(Members(0), c.listedMembers);

    const std::vector<std::int32_t> refill = {1};
    EXPECT_EQ(Update(0, u"Renamed", nullptr), QO_RESULT_PLAYLIST_FIXED);
    EXPECT_EQ(Update(0, nullptr, &refill), QO_RESULT_PLAYLIST_FIXED);
    EXPECT_EQ(KvDeletePlaylist(Q(u"E:\\"), 0, nullptr), QO_RESULT_PLAYLIST_FIXED);
    EXPECT_TRUE(Database() == image);
    EXPECT_FALSE(HasBackup());
    const auto lines = Lines();
    ++refusals;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), kRefused), refusals);
  }
  // The other playlists stay theirs to change.
  EXPECT_EQ(Update(kBuiltMaster, u"Renamed", nullptr), QO_RESULT_OK);
}

TEST_F(PlaylistWritersTest, ADatabaseWithoutPlaylistsIsDamagedToEveryWriter) {
  DatabaseShape shape;
  shape.dataSetCount = 2;
  shape.tracks = SimpleTracks(2);
  shape.playlists = {{u"Mix", {2}}};
  auto built = BuildDatabase(shape);
  test::SetU32(built.bytes, built.at.playlistSet + 12, 9);  // neither type 2 nor type 3
  Install(built.bytes);
  const std::int32_t one[] = {1};
  std::uint64_t id = 0;
  EXPECT_EQ(KvCreatePlaylist(Q(u"E:\\"), Q(u"A"), one, 1, &id, nullptr), QO_RESULT_DAMAGED);
  EXPECT_EQ(Update(kBuiltMix, u"A", nullptr), QO_RESULT_DAMAGED);
  EXPECT_EQ(KvDeletePlaylist(Q(u"E:\\"), kBuiltMix, nullptr), QO_RESULT_DAMAGED);
  EXPECT_TRUE(Database() == built.bytes);
  EXPECT_FALSE(HasBackup());
}

}  // namespace
}  // namespace halyard
