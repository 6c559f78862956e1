/*
 * Checks ops::GetMusicInfo, which counts tracks, reports the device's space or lists tracks as
 * TrackEntry records, depending on whether entries are given and on maxCount. The tests install a
 * built or damaged database on a test device, put media files beside it where sizes matter, and
 * look at the result, the entries and the log. Entries go in filled with sentinels, so what the
 * listing left alone can be told from what it wrote. A platform wrapper around the native one lets
 * a test dictate the volume's size. The last tests go through the KvGetMusicInfoEx export and
 * through databases written by libgpod.
 */
#include <functional>

#include "itdb/device_fixture.h"
#include "ops/operations.h"
#include "support/fault_platform.h"
#include "support/gpod_peer.h"
#include "support/installed_platform.h"
#include "text/utf8.h"

namespace halyard {
namespace {

using test::BuildDatabase;
using test::DatabaseShape;
using test::SimpleTracks;
using test::TrackShape;

// Not zero, so a text field that was never written does not pass for an empty one.
constexpr char16_t kSentinel = u'\xAAAA';

// The limit of 256 units keeps a field without a terminator from being read on and on.
std::u16string Text(const QoChar* field) {
  std::u16string text;
  for (std::size_t i = 0; i < 256 && field[i] != 0; ++i) text.push_back(field[i]);
  return text;
}

// Entries filled with a pattern, so that what the listing leaves alone shows.
std::vector<TrackEntry> Entries(std::size_t count) {
  TrackEntry blank;
  // No built track has this id, so an entry that still shows it was not filled.
  blank.trackId = -7;
  blank.fileSize = -7;
  std::fill(std::begin(blank.fileName), std::end(blank.fileName), kSentinel);
  std::fill(std::begin(blank.devicePath), std::end(blank.devicePath), kSentinel);
  return std::vector<TrackEntry>(count, blank);
}

class ListingTest : public test::DeviceTest {
 protected:
  std::int32_t List(std::vector<TrackEntry>& entries, std::int32_t maxCount,
                    DeviceSpace* space = nullptr, const char16_t* drive = u"E:\\") {
    return ops::GetMusicInfo(drive, entries.data(), maxCount, space);
  }
  // Null entries with a negative maxCount select the count mode.
  std::int32_t Count(const char16_t* drive = u"E:\\") {
    return ops::GetMusicInfo(drive, nullptr, -1, nullptr);
  }

  // Has to be declared before installed, which is constructed from it: members are built in this
  // order and destroyed in reverse, so the wrapper outlives its user.
  platform::FaultPlatform faults{platform::Native()};
  test::InstalledPlatform installed{faults};
};

TEST_F(ListingTest, ModesFollowFromEntriesAndMaxCount) {
  Install(BuildDatabase({.dataSetCount = 3, .tracks = SimpleTracks(5)}));
  // One byte short of 1 MiB must be reported as 0 MB free, since sizes are rounded down.
  // 3221225472 bytes are exactly 3072 MiB.
  faults.OverrideVolume({.availableBytes = 1048575, .totalBytes = 3221225472u});
  struct Case {
    bool withEntries;
    std::int32_t maxCount;
    std::int32_t result;
    int filled;
    bool spaceReported;
  };
  // Without entries, only a maxCount of 0 asks for the space; other values count the tracks and
  // leave the space record alone. With entries the result is the smaller of maxCount and the track
  // count, so -3 comes back as -3, where KvListTracks returns 0.
  const Case cases[] = {
      {false, -1, 5, 0, false},  // count mode ignores the space record
      {false, INT32_MIN, 5, 0, false},
      {false, 3, 5, 0, false},  // nowhere to list: counted instead
      {false, 0, 0, 0, true},   // space mode
      {true, 9, 5, 5, true},    // more room than tracks
      {true, 2, 2, 2, true},    // the first two in database order
      {true, 0, 0, 0, true},
      {true, -3, -3, 0, true},  // the smaller of the two, nothing listed
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "entries " << c.withEntries << " maxCount " << c.maxCount);
    auto entries = Entries(9);
    DeviceSpace space{-5, -5};
    // Called directly because List passes no null entries and Count passes no space record.
    EXPECT_EQ(
        ops::GetMusicInfo(u"E:\\", c.withEntries ? entries.data() : nullptr, c.maxCount, &space),
        c.result);
    for (int i = 0; i < 9; ++i) {
      EXPECT_EQ(entries[i].trackId, i < c.filled ? i + 1 : -7) << "entry " << i;
    }
    EXPECT_EQ(space.freeMb, c.spaceReported ? 0 : -5);
    EXPECT_EQ(space.totalMb, c.spaceReported ? 3072 : -5);
  }
}

TEST_F(ListingTest, LogLinesOfEachMode) {
  Install(BuildDatabase({.dataSetCount = 2, .tracks = SimpleTracks(2)}));
  log.Clear();
  EXPECT_EQ(Count(), 2);
  // Compared as one text, because the drive line ends without a '\r' and the next message follows
  // on the same line.
  EXPECT_EQ(log.Text(),
            u"In the function of KvGetMusicInfoEx.\r"
            u"Get Disk symbol is 'E:\\'."
            u"Get Music Counter ...\r"
            u"Music Counter is 2 .\r");

  log.Clear();
  auto entries = Entries(2);
  DeviceSpace space{};
  EXPECT_EQ(ops::GetMusicInfo(nullptr, entries.data(), 2, &space), 2);
  const auto lines = Lines();
  // Five lines are needed for the indexing from the end to stay clear of the first line.
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines.front(), u"In the function of KvGetMusicInfoEx.\r");
  EXPECT_TRUE(log.Contains(u"Get Disk symbol is ''.Type of Disk: "))
      << "no drive: empty, and no line end before the locator's first line";
  // Counted from the end, so the number of lines the locator logs in between does not matter.
  EXPECT_EQ(lines[lines.size() - 4], u"Get music information ...\r");
  EXPECT_EQ(lines[lines.size() - 3], u"Get iPod FreeSpace and TotalSpace.\r");
  EXPECT_EQ(lines.back(), u"Exit get music information .\r");
}

TEST_F(ListingTest, EntryTakesIdNameWithExtensionPathAndFileSize) {
  TrackShape plain = test::SimpleTrack(57, u"Song");
  plain.location = u":iPod_Control:Music:F23:X.mp3";
  plain.otherStrings = {{4, u"Artist"}, {6, u"MPEG-1 Layer 3"}};
  TrackShape m4a = test::SimpleTrack(58, u"Song");
  // The file type alone decides the extension of the listed name. The location still ends in .mp3,
  // and the device path keeps that.
  m4a.fileType = test::kFileTypeM4a;
  TrackShape unknown = test::SimpleTrack(59, u"Song");
  // A type the listing does not know adds no extension, so the name is the bare title.
  unknown.fileType = 0x41414320;  // "AAC "
  TrackShape noTitle = test::SimpleTrack(60, u"");
  // Removes the title string altogether; the name is then just the extension.
  noTitle.title.reset();
  noTitle.fileType = test::kFileTypeM4v;
  TrackShape noLocation = test::SimpleTrack(61, u"Lost");
  noLocation.location.reset();
  TrackShape missingFile = test::SimpleTrack(62, u"Gone");
  // No strings and no file type: the entry is still listed, with its id, empty texts and size 0.
  TrackShape nothing{.id = 63, .fileType = 0};
  // Carries two titles and two locations. The expected name Second and path Y.mp4 hold only if a
  // later string replaces an earlier one of the same type.
  TrackShape twice = test::SimpleTrack(64, u"First");
  twice.otherStrings = {{1, u"Second"}, {2, u":iPod_Control:Music:F00:T64.mp3"}};
  twice.location = u":iPod_Control:Music:F01:Y.mp4";
  twice.fileType = test::kFileTypeMp4;
  Install(BuildDatabase(
      {.dataSetCount = 3,
       .tracks = {plain, m4a, unknown, noTitle, noLocation, missingFile, nothing, twice}}));
  // The listed size is that of the file on the device. The nonzero sizes all differ, so a size
  // given to the wrong entry shows. Track 62 gets no file and must list 0.
  PutMedia(u":iPod_Control:Music:F23:X.mp3", 4000);
  PutMedia(*m4a.location, 17);
  PutMedia(*unknown.location, 0);
  PutMedia(*noTitle.location, 3);
  PutMedia(u":iPod_Control:Music:F01:Y.mp4", 5);

  auto entries = Entries(8);
  ASSERT_EQ(List(entries, 8), 8);
  struct Expected {
    std::int32_t id;
    std::u16string name;
    std::u16string path;
    std::int32_t size;
  };
  const Expected expected[] = {
      {57, u"Song.mp3", u"E:\\iPod_Control\\Music\\F23\\X.mp3", 4000},
      {58, u"Song.m4a", u"E:\\iPod_Control\\Music\\F00\\T58.mp3", 17},
      {59, u"Song", u"E:\\iPod_Control\\Music\\F00\\T59.mp3", 0},
      {60, u".m4v", u"E:\\iPod_Control\\Music\\F00\\T60.mp3", 3},
      {61, u"Lost.mp3", u"", 0},
      {62, u"Gone.mp3", u"E:\\iPod_Control\\Music\\F00\\T62.mp3", 0},  // file missing
      {63, u"", u"", 0},
      {64, u"Second.mp4", u"E:\\iPod_Control\\Music\\F01\\Y.mp4", 5},  // later records win
  };
  for (std::size_t i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(entries[i].trackId, expected[i].id);
    EXPECT_EQ(Text(entries[i].fileName), expected[i].name);
    EXPECT_EQ(Text(entries[i].devicePath), expected[i].path);
    EXPECT_EQ(entries[i].fileSize, expected[i].size);
    // Units after the terminator are the caller's.
    EXPECT_EQ(entries[i].fileName[expected[i].name.size() + 1], kSentinel);
    EXPECT_EQ(entries[i].devicePath[expected[i].path.size() + 1], kSentinel);
  }
}

TEST_F(ListingTest, TrackListIsTheSecondDataSetAfterAnAlbumList) {
  // Only the layout around the tracks changes with the number of data sets, so the same three
  // tracks must be found each time.
  for (int sets : {2, 3, 4, 5}) {
    SCOPED_TRACE(sets);
    Install(BuildDatabase({.dataSetCount = sets, .tracks = SimpleTracks(3, 70), .albumItems = 2}));
    auto entries = Entries(3);
    ASSERT_EQ(List(entries, 3), 3);
    // The ids start at 70, so the third track is 72.
    EXPECT_EQ(entries[2].trackId, 72);
    EXPECT_EQ(Text(entries[2].fileName), u"Track 72.mp3");
    EXPECT_EQ(Count(), 3);
  }
}

TEST_F(ListingTest, EmptyDriveArgumentUsesTheFoundRoot) {
  const auto g = env.Mount('G', platform::DriveType::Removable);
  // The only device in this test is on G:, so the path below must start with the root that was
  // found, not with the empty argument.
  env.MakeDevice(g, BuildDatabase({.tracks = SimpleTracks(1)}).bytes);
  auto entries = Entries(1);
  ASSERT_EQ(List(entries, 1, nullptr, u""), 1);
  EXPECT_EQ(Text(entries[0].devicePath), u"G:\\iPod_Control\\Music\\F00\\T1.mp3");
}

TEST_F(ListingTest, TextsLongerThanTheirFieldAreCutAt255) {
  TrackShape track = test::SimpleTrack(1, std::u16string(300, u't'));
  track.location = u":" + std::u16string(400, u'p');
  TrackShape fits = test::SimpleTrack(2, std::u16string(251, u'f'));  // 251 + ".mp3" = 255
  Install(BuildDatabase({.tracks = {track, fits}}));
  auto entries = Entries(2);
  ASSERT_EQ(List(entries, 2), 2);
  // The title fills the field by itself, so nothing of ".mp3" is left.
  EXPECT_EQ(Text(entries[0].fileName), std::u16string(255, u't'));
  EXPECT_EQ(entries[0].fileName[255], 0);
  // The 3 units of the root count towards the 255, which leaves 252 for the location.
  EXPECT_EQ(Text(entries[0].devicePath), u"E:\\" + std::u16string(252, u'p'));
  EXPECT_EQ(entries[0].devicePath[255], 0);
  EXPECT_EQ(Text(entries[1].fileName), std::u16string(251, u'f') + u".mp3");
}

TEST_F(ListingTest, ACutInsideASurrogatePairDropsItsFirstHalfAndTheExtension) {
  const std::u16string note = u"\U0001F3B5";
  // Each text one unit too long, its last character a pair across the cut.
  TrackShape track = test::SimpleTrack(1, std::u16string(254, u't') + note);
  track.location = u":" + std::u16string(251, u'p') + note;
  Install(BuildDatabase({.tracks = {track}}));
  auto entries = Entries(1);
  ASSERT_EQ(List(entries, 1), 1);
  EXPECT_EQ(Text(entries[0].fileName), std::u16string(254, u't'));
  EXPECT_EQ(Text(entries[0].devicePath), u"E:\\" + std::u16string(251, u'p'));
}

TEST_F(ListingTest, DamagedTrackListIsMinusOne) {
  // Four data sets, so that there is an album list to damage as well.
  const auto base = BuildDatabase(
      {.dataSetCount = 4, .tracks = SimpleTracks(3), .playlists = {{u"Mix", {1, 2}}}});
  const auto& at = base.at;
  using test::ByteVector;
  struct Case {
    const char* what;
    std::function<void(ByteVector&)> damage;
    bool countFails;  // the count walks records but reads no text
    int listedFirst;  // entries filled before the damage
  };
  // Captures by value, because the returned function runs long after this call's arguments are
  // gone.
  const auto set = [](std::size_t offset, std::uint32_t value) {
    return [=](ByteVector& b) { test::SetU32(b, offset, value); };
  };
  // In the records patched here offset 4 holds the header's length and offset 8 the whole length,
  // except in the track list header, where 8 holds the track count. A track's string count is at
  // 12. A count of 4 for three tracks fails only after all three are listed, while 0xFFFFFFFF,
  // negative when read as signed, fails before the first. The cut file breaks off 10 bytes into
  // the second track's second string.
  const Case cases[] = {
      {"track count one too many", set(at.trackListHeader + 8, 4), true, 3},
      {"track count huge", set(at.trackListHeader + 8, 0x7FFFFFFF), true, 3},
      {"negative track count", set(at.trackListHeader + 8, 0xFFFFFFFF), true, 0},
      {"track longer than its data set", set(at.tracks[1] + 8, 100000), true, 1},
      {"track length past the end", set(at.tracks[2] + 8, 0xFFFFFFF0), true, 2},
      {"track header past its length", set(at.tracks[0] + 4, 5000), true, 0},
      {"track header too short", set(at.tracks[0] + 4, 8), true, 0},
      {"string count too large", set(at.tracks[1] + 12, 4), true, 1},
      {"string past its track", set(at.trackStrings[0][1] + 8, 5000), true, 0},
      {"title text past its record", set(at.trackStrings[2][0] + 28, 200), false, 2},
      {"track tag", set(at.tracks[2], 0x5869686D), true, 2},
      {"string tag", set(at.trackStrings[1][0], 0x646F6878), true, 1},
      {"track list tag", set(at.trackListHeader, 0), true, 0},
      {"track list data set tag", set(at.trackList, 0), true, 0},
      {"album list longer than the file", set(at.albumList + 8, 0x10000000), true, 0},
      {"data set header past its length", set(at.trackList + 4, 0x10000), true, 0},
      {"database tag", set(0, 0x6462686E), true, 0},
      {"database header past the file", set(4, 0x7FFFFFF0), true, 0},
      {"truncated inside the tracks", [&](ByteVector& b) { b.resize(at.trackStrings[1][1] + 10); },
       true, 0},
      {"shorter than a header", [](ByteVector& b) { b.resize(23); }, true, 0},
      {"empty", [](ByteVector& b) { b.clear(); }, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case damages a fresh copy, so the damage does not add up.
    auto bytes = base.bytes;
    c.damage(bytes);
    Install(bytes);
    // Asking for more than the three tracks makes the listing walk to the end of the list; with a
    // smaller limit it could stop before the damage.
    auto entries = Entries(5);
    EXPECT_EQ(List(entries, 5), -1);
    // A lower limit only: entries from listedFirst on are not looked at.
    for (int i = 0; i < c.listedFirst; ++i) EXPECT_EQ(entries[i].trackId, i + 1);
    // The bad text length is the one case the count survives, because it never reads that text.
    EXPECT_EQ(Count(), c.countFails ? -1 : 3);
  }
}

TEST_F(ListingTest, ListsOnlyAsFarAsAskedBeforeDamage) {
  auto db = BuildDatabase({.tracks = SimpleTracks(3)});
  test::SetU32(db.bytes, db.at.tracks[2], 0);  // the third track's tag
  Install(db);
  auto entries = Entries(3);
  // Two entries are full before the third track is reached, so its bad tag goes unnoticed. Asking
  // for three runs into it.
  EXPECT_EQ(List(entries, 2), 2);
  EXPECT_EQ(List(entries, 3), -1);
}

TEST_F(ListingTest, NoDeviceIsMinusOneInEveryMode) {
  auto entries = Entries(1);
  DeviceSpace space{};
  // With null entries these three values select the count mode, the space mode and the count
  // again; with entries they are all listings.
  for (std::int32_t maxCount : {-1, 0, 1}) {
    EXPECT_EQ(ops::GetMusicInfo(nullptr, nullptr, maxCount, &space), -1);
    EXPECT_EQ(ops::GetMusicInfo(nullptr, entries.data(), maxCount, &space), -1);
  }
  env.MakeDevice(root);
  EXPECT_EQ(List(entries, 1), -1) << "device without database";
  // Only the end of the log is compared, since other lines come before the failure.
  EXPECT_TRUE(log.Text().ends_with(u"open DB file failed: E:\\iPod_Control\\iTunes\\iTunesDB\r"));
}

TEST_F(ListingTest, ExportListsThroughTheSameCode) {
  Install(BuildDatabase({.tracks = SimpleTracks(2, 40)}));
  auto entries = Entries(2);
  // The export takes QoChar text where the operation takes char16_t.
  const auto* drive = reinterpret_cast<const QoChar*>(u"E:\\");
  EXPECT_EQ(KvGetMusicInfoEx(drive, entries.data(), 2, nullptr), 2);
  EXPECT_EQ(entries[1].trackId, 41);
  EXPECT_EQ(KvGetMusicInfoEx(drive, nullptr, -1, nullptr), 2);
}

// libgpod's own files list with the identifiers, titles and paths libgpod reads from them.
TEST_F(ListingTest, DatabaseWrittenByLibgpodListsAsLibgpodParsesIt) {
  if (!test::Gpod::Available()) GTEST_SKIP() << "libgpod peer not built";
  // The bytes C3 9C are U+00DC in UTF-8, so one title has to survive the conversion to UTF-16. The
  // last track has an empty title and must list as the extension alone.
  const std::vector<test::GpodNewTrack> newTracks = {
      {"Song", ":iPod_Control:Music:F00:AAAA.mp3", 1234},
      {"Zwei \xC3\x9C", ":iPod_Control:Music:F01:BBBB.m4a", 99, "AAC audio file"},
      {"Clip", ":iPod_Control:Music:F02:CCCC.m4v", 5, "MPEG-4 video file"},
      {"", ":iPod_Control:Music:F02:DDDD.mp4", 5, "MPEG-4 video file"},
  };
  const auto written = test::Gpod::Write(newTracks);
  ASSERT_TRUE(written);
  const auto parsed = test::Gpod::Parse(*written);
  ASSERT_TRUE(parsed);
  ASSERT_EQ(parsed->tracks.size(), newTracks.size());
  Install(*written);
  // Only the first track gets a file, because only its size is checked.
  PutMedia(u":iPod_Control:Music:F00:AAAA.mp3", 1234);

  auto entries = Entries(8);
  ASSERT_EQ(List(entries, 8), 4);
  // The last two tracks share a description but need different extensions, so the description
  // cannot be what decides them.
  const char16_t* extensions[] = {u".mp3", u".m4a", u".m4v", u".mp4"};
  for (std::size_t i = 0; i < newTracks.size(); ++i) {
    SCOPED_TRACE(i);
    const auto& track = parsed->tracks[i];
    EXPECT_EQ(static_cast<std::uint32_t>(entries[i].trackId), track.id);
    EXPECT_EQ(Text(entries[i].fileName), FromUtf8(track.title) + extensions[i]);
    // Dropping the first character is right only because the locations given above all start with
    // ':'.
    std::u16string path = FromUtf8(track.ipodPath.substr(1));
    std::replace(path.begin(), path.end(), u':', u'\\');
    EXPECT_EQ(Text(entries[i].devicePath), u"E:\\" + path);
  }
  EXPECT_EQ(entries[0].fileSize, 1234);
  EXPECT_EQ(Count(), 4);
  EXPECT_EQ(ops::GetIpodGeneration(), 1) << "libgpod writes eight data sets";
}

}  // namespace
}  // namespace halyard
