#include <functional>

#include "itdb/device_fixture.h"
#include "itdb/gpod_expect.h"
#include "itdb/image_walk.h"
#include "ops/add_to_device.h"
#include "ops/operations.h"
#include "support/fault_platform.h"
#include "support/installed_platform.h"

namespace halyard {
namespace {

using test::BuildDatabase;
using test::BuiltDatabase;
using test::ByteVector;
using test::MasterIndex;
using test::SimpleTracks;
using test::U32At;

// Inserts `delta` zero bytes at `insertAt` of a two-data-set database (or removes -delta bytes
// there) and grows the total length of `record` and of each of `parents` by as much.
void Resize(ByteVector& b, std::size_t insertAt, std::int32_t delta, std::size_t record,
            std::initializer_list<std::size_t> parents) {
  if (delta > 0) {
    b.insert(b.begin() + static_cast<std::ptrdiff_t>(insertAt), static_cast<std::size_t>(delta),
             std::byte{0});
  } else {
    b.erase(b.begin() + static_cast<std::ptrdiff_t>(insertAt),
            b.begin() + static_cast<std::ptrdiff_t>(insertAt) - delta);
  }
  for (std::size_t at : parents) test::SetU32(b, at + 8, U32At(b, at + 8) + delta);
  test::SetU32(b, record + 8, U32At(b, record + 8) + delta);
  test::SetU32(b, 8, static_cast<std::uint32_t>(b.size()));
}

class DeleteMusicTest : public test::DeviceTest {
 protected:
  // Installs `db` and the media file of each of its tracks.
  void InstallWithMedia(const BuiltDatabase& db) {
    Install(db);
    for (std::size_t i = 0; i < db.at.tracks.size(); ++i) {
      const std::size_t location = db.at.trackStrings[i].back();
      const auto length = U32At(db.bytes, location + 28);
      PutMedia(test::Utf16At(db.bytes, location + 40, length), 100);
    }
  }
  std::int32_t Delete(std::int32_t trackId, const char16_t* drive = u"E:\\",
                      DeviceSpace* space = nullptr) {
    return ops::DeleteMusic(drive, trackId, MediaPath(trackId).c_str(), space);
  }
  std::u16string MediaPath(std::int32_t trackId) const {
    return root + u"iPod_Control\\Music\\F00\\T" + test::Utf16(std::to_string(trackId)) + u".mp3";
  }
};

TEST_F(DeleteMusicTest, TrackLeavesTheTrackListAndEveryPlaylist) {
  const auto old =
      BuildDatabase({.dataSetCount = 2,
                     .tracks = SimpleTracks(4),
                     .masterIndexes = {MasterIndex::Sort, MasterIndex::Jump, MasterIndex::Sort},
                     .playlists = {{u"Mix", {2, 3, 2}}, {u"Other", {4, 2}}}});
  InstallWithMedia(old);
  log.Clear();
  EXPECT_EQ(Delete(2), 0);
  EXPECT_EQ(log.Text(),
            u"In the function of KvDeleteMusicEx.\r"
            u"Get Disk sysbol is 'E:\\'\r"
            u"Write new ITunesDB file successfully!\r");
  EXPECT_FALSE(test::Exists(MediaPath(2)));
  EXPECT_TRUE(test::Exists(MediaPath(3)));
  EXPECT_EQ(Backup(), old.bytes);

  const auto db = Database();
  test::ExpectLengthsAddUp(db);
  const auto w = test::Walk(db);
  ASSERT_EQ(w.tracks.size(), 3u);
  EXPECT_EQ(U32At(db, w.trackListHeader + 8), 3u);
  EXPECT_EQ(test::RecordAt(db, w.tracks[1]), test::RecordAt(old.bytes, old.at.tracks[2]));
  ASSERT_EQ(w.playlists.size(), 3u);
  EXPECT_EQ(test::ItemIds(db, w.playlists[0]), (std::vector<std::uint32_t>{1, 3, 4}));
  EXPECT_EQ(test::ItemIds(db, w.playlists[1]), (std::vector<std::uint32_t>{3}))
      << "every item of the track goes, not only the first";
  EXPECT_EQ(test::ItemIds(db, w.playlists[2]), (std::vector<std::uint32_t>{4}));
  EXPECT_EQ(U32At(db, w.playlists[0].at + 16), 3u);
  EXPECT_EQ(U32At(db, w.playlists[1].at + 16), 1u);
  for (std::size_t s : {2u, 4u}) {
    const std::size_t index = w.playlists[0].strings[s];
    EXPECT_EQ(test::Slice(db, index + 72, 12),
              test::Slice(test::Bytes(std::string("\0\0\0\0\1\0\0\0\2\0\0\0", 12)), 0, 12))
        << "sort index reset to database order";
  }
  EXPECT_EQ(test::RecordAt(db, w.playlists[0].strings[3]),
            test::RecordAt(old.bytes, old.at.playlistStrings[0][3]))
      << "the jump table is carried over as it was";
  test::ExpectLibgpodReads(db, {1, 3, 4}, {1, 3, 4});
}

// The desktop software's type 102 record is no index and no reason to refuse: carried over byte
// for byte. A sort index of another type, laid out as one, is reset like any other.
TEST_F(DeleteMusicTest, MasterRecordsThatAreNoIndexAreCarriedOver) {
  const auto old =
      BuildDatabase({.dataSetCount = 3,
                     .tracks = SimpleTracks(3),
                     .masterIndexes = {MasterIndex::Opaque, MasterIndex::Sort,
                                       MasterIndex::SortOfOtherType, MasterIndex::Jump},
                     .playlists = {{u"Mix", {3, 2}}}});
  InstallWithMedia(old);
  EXPECT_EQ(Delete(2), 0);
  const auto db = Database();
  test::ExpectLengthsAddUp(db);
  const auto w = test::Walk(db);
  EXPECT_EQ(U32At(db, w.playlists[0].at + 8),
            U32At(old.bytes, old.at.playlists[0] + 8) - (120 + 4 + 4));
  const auto& strings = w.playlists[0].strings;
  ASSERT_EQ(strings.size(), 6u);
  EXPECT_EQ(test::RecordAt(db, strings[2]),
            test::RecordAt(old.bytes, old.at.playlistStrings[0][2]));
  for (std::size_t s : {3u, 4u}) {
    SCOPED_TRACE(s);
    EXPECT_EQ(U32At(db, strings[s] + 8), 72u + 8);
    EXPECT_EQ(U32At(db, strings[s] + 28), 2u);
    EXPECT_EQ(test::Slice(db, strings[s] + 72, 8),
              test::Slice(test::Bytes(std::string("\0\0\0\0\1\0\0\0", 8)), 0, 8));
  }
  EXPECT_EQ(test::RecordAt(db, strings[5]),
            test::RecordAt(old.bytes, old.at.playlistStrings[0][5]));
  EXPECT_EQ(test::ItemIds(db, w.playlists[1]), (std::vector<std::uint32_t>{3}));
  test::ExpectLibgpodReads(db, {1, 3}, {1, 3});
}

TEST_F(DeleteMusicTest, RemovedItemFirstMiddleOrLast) {
  for (std::int32_t id : {1, 2, 3}) {
    SCOPED_TRACE(id);
    const auto old = BuildDatabase({.dataSetCount = 3,
                                    .tracks = SimpleTracks(3),
                                    .masterIndexes = {MasterIndex::Sort},
                                    .playlists = {{u"Mix", {3, 2, 1}}}});
    InstallWithMedia(old);
    EXPECT_EQ(Delete(id), 0);
    const auto db = Database();
    test::ExpectLengthsAddUp(db);
    const auto w = test::Walk(db);
    std::vector<std::uint32_t> master, mix;
    for (std::uint32_t other : {1u, 2u, 3u}) {
      if (other != static_cast<std::uint32_t>(id)) master.push_back(other);
    }
    for (std::uint32_t other : {3u, 2u, 1u}) {
      if (other != static_cast<std::uint32_t>(id)) mix.push_back(other);
    }
    EXPECT_EQ(test::ItemIds(db, w.playlists[0]), master);
    EXPECT_EQ(test::ItemIds(db, w.playlists[1]), mix) << "the others stay, in their order";
    test::ExpectLibgpodReads(db, master, {master.begin(), master.end()});
    if (test::Gpod::Available()) {
      EXPECT_EQ(test::Gpod::Parse(db)->playlists[1].members, mix);
    }
  }
}

TEST_F(DeleteMusicTest, OnlyTrackLeavesEmptyListsAndBareSortIndexes) {
  InstallWithMedia(BuildDatabase({.dataSetCount = 2,
                                  .tracks = SimpleTracks(1),
                                  .masterIndexes = {MasterIndex::Sort, MasterIndex::Sort}}));
  EXPECT_EQ(Delete(1), 0);
  const auto db = Database();
  test::ExpectLengthsAddUp(db);
  const auto w = test::Walk(db);
  EXPECT_EQ(U32At(db, w.trackListHeader + 8), 0u);
  EXPECT_EQ(U32At(db, w.playlists[0].at + 16), 0u);
  for (std::size_t s : {2u, 3u}) {
    EXPECT_EQ(U32At(db, w.playlists[0].strings[s] + 8), 72u);
    EXPECT_EQ(U32At(db, w.playlists[0].strings[s] + 28), 0u);
  }
  test::ExpectLibgpodReads(db, {}, {});
}

TEST_F(DeleteMusicTest, MasterPlaylistWithOnlyItsTwoStringsLoses120) {
  const auto old = BuildDatabase({.dataSetCount = 2, .tracks = SimpleTracks(2)});
  InstallWithMedia(old);
  EXPECT_EQ(Delete(1), 0);
  const auto db = Database();
  const auto w = test::Walk(db);
  EXPECT_EQ(U32At(db, w.playlists[0].at + 8), U32At(old.bytes, old.at.playlists[0] + 8) - 120);
  EXPECT_EQ(db.size(), old.bytes.size() - U32At(old.bytes, old.at.tracks[0] + 8) - 120);
  test::ExpectLibgpodReads(db, {2}, {2});
}

TEST_F(DeleteMusicTest, EachRewritableLayout) {
  for (int sets : {2, 3, 4}) {
    SCOPED_TRACE(sets);
    auto old = BuildDatabase({.dataSetCount = sets,
                              .tracks = SimpleTracks(3),
                              .masterIndexes = {MasterIndex::Sort},
                              .playlists = {{u"Mix", {3, 1}}, {u"Empty", {}}},
                              .albumItems = 2});
    if (old.at.playlistCopy != test::kNoPosition) {
      // The old copy differs from the first; the rewrite remakes it all the same.
      test::SetU32(old.bytes, old.at.playlistCopy + 96 + 92 + 108 + 40, 0x00580058);
    }
    InstallWithMedia(old);
    EXPECT_EQ(Delete(3), 0);
    const auto db = Database();
    test::ExpectLengthsAddUp(db);
    const auto w = test::Walk(db);
    ASSERT_EQ(w.dataSets.size(), static_cast<std::size_t>(sets));
    if (sets == 4) {
      EXPECT_EQ(test::RecordAt(db, w.dataSets[0]), test::RecordAt(old.bytes, old.at.albumList))
          << "the album list is carried over unchanged";
    }
    if (sets >= 3) {
      auto first = test::RecordAt(db, w.dataSets[sets - 2]);
      const auto second = test::RecordAt(db, w.dataSets[sets - 1]);
      EXPECT_EQ(U32At(second, 12), 2u);
      test::SetU32(first, 12, 2);
      EXPECT_EQ(second, first) << "a byte copy but for the data set type";
    }
    EXPECT_EQ(test::RecordAt(db, w.playlists[2].at), test::RecordAt(old.bytes, old.at.playlists[2]))
        << "a playlist without items is copied byte for byte";
    test::ExpectLibgpodReads(db, {1, 2}, {1, 2});
  }
}

TEST_F(DeleteMusicTest, LaterKindIsRefusedUntouched) {
  const auto old = BuildDatabase({.dataSetCount = 5, .tracks = SimpleTracks(2)});
  InstallWithMedia(old);
  ASSERT_TRUE(test::WriteText(test::DatabasePath(root) + u".bak", "the old backup"));
  log.Clear();
  EXPECT_EQ(Delete(1), 7);
  EXPECT_EQ(Lines().back(), u"Delete iPod file error: KvDeleteMusicEx to six generation failed.\r");
  EXPECT_EQ(Database(), old.bytes);
  EXPECT_EQ(Backup(), test::Bytes("the old backup"));
  EXPECT_TRUE(test::Exists(MediaPath(1)));
}

TEST_F(DeleteMusicTest, AbsentIdentifierStillRewritesAndDeletesTheFile) {
  const auto old = BuildDatabase({.dataSetCount = 2,
                                  .tracks = SimpleTracks(2),
                                  .masterIndexes = {MasterIndex::Sort},
                                  .playlists = {{u"Mix", {2}}}});
  InstallWithMedia(old);
  const auto orphan = PutMedia(u":iPod_Control:Music:F00:ORPH.mp3", 10);
  ASSERT_TRUE(test::WriteText(test::DatabasePath(root) + u".bak", "an older backup"));
  EXPECT_EQ(ops::DeleteMusic(u"E:\\", 99, orphan.c_str(), nullptr), 0);
  EXPECT_EQ(Database(), old.bytes) << "copied unchanged";
  EXPECT_EQ(Backup(), old.bytes) << "and the previous database kept";
  EXPECT_FALSE(test::Exists(orphan)) << "a file of the music folders that no track names";
}

// The deletion removes a file only inside the device's music folders and only when no track left
// in the database names it; every other path is kept, as a file that cannot be deleted is.
TEST_F(DeleteMusicTest, FileGoesOnlyFromTheMusicFolderAndWhenNoTrackNamesIt) {
  auto tracks = SimpleTracks(3);
  // Track 4 shares track 3's file, its location spelt in other letter cases.
  tracks.push_back({.id = 4, .title = u"Four", .location = u":IPOD_CONTROL:music:f00:t3.MP3"});
  const auto old = BuildDatabase({.dataSetCount = 2, .tracks = tracks});
  const std::u16string music = root + u"iPod_Control\\Music\\";
  const struct {
    const char* what;
    std::int32_t trackId;
    std::u16string path;
    bool deleted;
  } rows[] = {
      {"the track's own file", 2, MediaPath(2), true},
      {"its own file as Windows also names it", 2, u"e:\\IPOD_CONTROL\\music\\\\F00\\t2.mp3. ",
       true},
      {"its own file with forward slashes", 2, u"E:/iPod_Control/Music/F00/T2.mp3", true},
      {"an orphan in the music folders, for an identifier in no record", 99,
       music + u"F00\\ORPH.mp3", true},
      {"another track's file", 2, MediaPath(1), false},
      {"a file that a remaining track names in other letter cases", 3, MediaPath(3), false},
      {"the database itself", 2, test::DatabasePath(root), false},
      {"the database reached through ..", 2, music + u"..\\iTunes\\iTunesDB", false},
      {"a file on the device outside the music folders", 2, root + u"notes.txt", false},
      {"a path relative to the drive", 2, u"E:iPod_Control\\Music\\F00\\T2.mp3", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    InstallWithMedia(old);
    const auto orphan = PutMedia(u":iPod_Control:Music:F00:ORPH.mp3", 10);
    ASSERT_TRUE(test::WriteText(root + u"notes.txt", "keep me"));
    ASSERT_EQ(ops::DeleteMusic(u"E:\\", row.trackId, row.path.c_str(), nullptr), 0);
    test::ExpectLengthsAddUp(Database());
    const std::u16string target = row.trackId == 99 ? orphan : MediaPath(row.trackId);
    EXPECT_EQ(!test::Exists(target), row.deleted);
    for (std::int32_t id : {1, 3}) {
      if (id != row.trackId) {
        EXPECT_TRUE(test::Exists(MediaPath(id))) << id;
      }
    }
    EXPECT_TRUE(test::Exists(root + u"notes.txt"));
    EXPECT_EQ(test::Walk(Database()).tracks.size(), row.trackId == 99 ? 4u : 3u);
  }
}

TEST_F(DeleteMusicTest, ItemIsSkippedByItsOwnLength) {
  auto old = BuildDatabase(
      {.dataSetCount = 2, .tracks = SimpleTracks(2), .playlists = {{u"Mix", {2, 1}}}});
  // Mix's first item, for track 2, has a data record 20 bytes longer than usual.
  const std::size_t item = old.at.playlistItems[1][0];
  Resize(old.bytes, item + 120, 20, item + 76, {item, old.at.playlists[1], old.at.playlistSet});
  ASSERT_EQ(U32At(old.bytes, item + 8), 140u);
  InstallWithMedia(old);
  EXPECT_EQ(Delete(2), 0);
  const auto db = Database();
  test::ExpectLengthsAddUp(db);
  const auto w = test::Walk(db);
  EXPECT_EQ(test::ItemIds(db, w.playlists[1]), (std::vector<std::uint32_t>{1}));
  EXPECT_EQ(U32At(db, w.playlists[1].at + 8), U32At(old.bytes, old.at.playlists[1] + 8) - 140);
  test::ExpectLibgpodReads(db, {1}, {1});
}

TEST_F(DeleteMusicTest, SpaceIsMeasuredAfterTheFileIsGone) {
  InstallWithMedia(BuildDatabase({.tracks = SimpleTracks(2)}));
  platform::FaultPlatform trace{platform::Native()};
  trace.OverrideVolume({.availableBytes = 5u << 20, .totalBytes = 9u << 20});
  DeviceSpace space{};
  const auto result = test::WithPlatform(trace, [&] { return Delete(2, u"", &space); });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(space.freeMb, 5);
  EXPECT_EQ(space.totalMb, 9);
  const auto& calls = trace.Trace();
  const auto deleted = std::find_if(calls.begin(), calls.end(), [](const std::string& call) {
    return call.starts_with("DeleteFile") && call.find("T2.mp3") != std::string::npos;
  });
  const auto measured = std::find_if(calls.begin(), calls.end(), [](const std::string& call) {
    return call.starts_with("GetDiskFreeSpace");
  });
  ASSERT_NE(deleted, calls.end());
  EXPECT_LT(deleted - calls.begin(), measured - calls.begin());
  EXPECT_EQ(Lines().back(), u"FreeSpace is 5 M;  TotalSpace is 9 M;\r");
  test::ExpectLibgpodReads(Database(), {1}, {1});
}

TEST_F(DeleteMusicTest, NoDeviceOrNoDatabaseIsFour) {
  EXPECT_EQ(Delete(1, nullptr), 4);
  EXPECT_EQ(Lines().back(), u"Delete file from iPod error: Can't find iPod.\r");
  env.MakeDevice(root);
  EXPECT_EQ(Delete(1, u""), 4);
  EXPECT_EQ(Lines().back(), u"open DB file failed: E:\\iPod_Control\\iTunes\\iTunesDB\r");
}

TEST_F(DeleteMusicTest, DamagedDatabaseIsRefusedAndLeftAlone) {
  const auto base = BuildDatabase({.dataSetCount = 2,
                                   .tracks = SimpleTracks(3),
                                   .masterIndexes = {MasterIndex::Sort, MasterIndex::Jump},
                                   .playlists = {{u"Mix", {1, 3}}}});
  const auto& at = base.at;
  const auto set = [](std::size_t offset, std::uint32_t value) {
    return [=](ByteVector& b) { test::SetU32(b, offset, value); };
  };
  struct Case {
    const char* what;
    std::function<void(ByteVector&)> damage;
  };
  const std::size_t index = at.playlistStrings[0][2];
  const Case cases[] = {
      {"sort index with an entry count other than the track count", set(index + 28, 2)},
      {"sort index too short for its entries",
       [&](ByteVector& b) {
         Resize(b, index + 72 + 8, -4, index, {at.playlists[0], at.playlistSet});
       }},
      {"header total length", set(8, 1)},
      {"one data set", set(20, 1)},
      {"track tag", set(at.tracks[1], 0)},
      {"item tag", set(at.playlistItems[1][0], 0)},
      {"playlist tag", set(at.playlists[1], 0)},
      {"item count", set(at.playlists[1] + 16, 3)},
      {"master playlist with one string record", set(at.playlists[0] + 12, 1)},
      {"track past the image", set(at.tracks[0] + 8, 0x7FFFFFF0)},
      {"truncated", [](ByteVector& b) { b.resize(b.size() / 2); }},
      {"empty", [](ByteVector& b) { b.clear(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto bytes = base.bytes;
    c.damage(bytes);
    InstallWithMedia(base);
    Install(bytes);
    ASSERT_TRUE(test::WriteText(test::DatabasePath(root) + u".bak", "the old backup"));
    log.Clear();
    EXPECT_EQ(Delete(3), 7);
    EXPECT_EQ(Lines().back(),
              u"Delete iPod file error: the database cannot be read or is damaged, left as it "
              u"is.\r");
    EXPECT_EQ(Database(), bytes);
    EXPECT_EQ(Backup(), test::Bytes("the old backup"));
    EXPECT_TRUE(test::Exists(MediaPath(3)));
  }
}

// The deletion reads the whole database as the model does, the data sets it carries over or
// remakes included, and goes by each data set's type.
TEST_F(DeleteMusicTest, DatabaseDamagedWhereTheDeletionDoesNotLookIsRefused) {
  const auto base = BuildDatabase({.dataSetCount = 4,
                                   .tracks = SimpleTracks(3),
                                   .masterIndexes = {MasterIndex::Sort},
                                   .playlists = {{u"Mix", {1, 3}}},
                                   .albumItems = 1});
  const auto& at = base.at;
  const std::size_t albumItem = at.albumListHeader + U32At(base.bytes, at.albumListHeader + 4);
  const std::size_t copyList = at.playlistCopy + U32At(base.bytes, at.playlistCopy + 4);
  const struct {
    const char* what;
    std::size_t offset;
    std::uint32_t value;
  } cases[] = {
      {"album item tag", albumItem, 0},
      {"album item with a string record it does not hold", albumItem + 12, 1},
      {"second playlist data set counting a playlist too many", copyList + 8, 3},
      {"track list in a data set of a type no reader knows", at.trackList + 12, 0x100001},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto bytes = base.bytes;
    test::SetU32(bytes, c.offset, c.value);
    InstallWithMedia(base);
    Install(bytes);
    log.Clear();
    EXPECT_EQ(Delete(2), 7);
    EXPECT_EQ(Lines().back(),
              u"Delete iPod file error: the database cannot be read or is damaged, left as it "
              u"is.\r");
    EXPECT_EQ(Database(), bytes);
    EXPECT_TRUE(test::Exists(MediaPath(2)));
  }
}

TEST_F(DeleteMusicTest, InsertedTracksCanBeDeletedAgain) {
  InstallWithMedia(BuildDatabase({.dataSetCount = 4,
                                  .tracks = SimpleTracks(2),
                                  .masterIndexes = {MasterIndex::Sort, MasterIndex::Jump},
                                  .playlists = {{u"Mix", {2}}}}));
  const auto copied = PutMedia(u":iPod_Control:Music:F23:AAAA.mp3", 10);
  for (int i = 0; i < 3; ++i) {
    const auto old = Database();
    ASSERT_TRUE(ops::EnterTrack(test::DatabasePath(root).c_str(), copied.c_str(), old, u"New", 1000,
                                nullptr));
  }
  test::ExpectLibgpodReads(Database(), {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5});
  EXPECT_EQ(ops::DeleteMusic(u"E:\\", 4, copied.c_str(), nullptr), 0);
  EXPECT_EQ(Delete(1), 0);
  const auto db = Database();
  test::ExpectLengthsAddUp(db);
  test::ExpectLibgpodReads(db, {2, 3, 5}, {2, 3, 5});
}

TEST_F(DeleteMusicTest, ExportDeletesThroughTheSameCode) {
  InstallWithMedia(BuildDatabase({.tracks = SimpleTracks(2)}));
  const auto path = MediaPath(2);
  EXPECT_EQ(KvDeleteMusicEx(nullptr, 2, reinterpret_cast<const QoChar*>(path.c_str()), nullptr), 0);
  EXPECT_EQ(test::Walk(Database()).tracks.size(), 1u);
}

}  // namespace
}  // namespace halyard
