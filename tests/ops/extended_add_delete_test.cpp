// KvAddTrack and KvDeleteTrack on a device: the copy goes to the music folder with the fewest
// files, the track shows in libgpod's reading with its metadata, the deletion takes it and its
// file away again; every refusal leaves the device as it was.
#include <gtest/gtest.h>

#include <algorithm>

#include "Qo_Halyard.h"
#include "support/gpod_peer.h"
#include "support/installed_platform.h"
#include "support/progress_window.h"
#include "support/test_data.h"
#include "text/utf8.h"
#include "transfer/add_fixture.h"

namespace halyard::test {
namespace {

void SetText(QoChar (&field)[256], std::u16string_view text) {
  for (std::size_t i = 0; i < 256; ++i) field[i] = i < text.size() ? text[i] : 0;
}

class ExtendedAddDelete : public AddFixture, public ::testing::Test {
 protected:
  void SetUp() override {
    DatabaseShape shape;
    shape.dataSetCount = 4;
    shape.tracks = SimpleTracks(2);
    shape.masterIndexes = {MasterIndex::Sort, MasterIndex::Jump};
    MakeDevice(BuildDatabase(shape).bytes);
    MakeFolder(music);
    MakeFolder(music + u"F00");
    MakeFolder(music + u"F01");
    ASSERT_TRUE(WriteBytes(music + u"F00\\T1.mp3", Pattern(10)));
    ASSERT_TRUE(WriteBytes(music + u"F00\\T2.mp3", Pattern(10)));
    source = media + u"Song.MP3";
    ASSERT_TRUE(WriteBytes(source, DataFile("cbr128-stereo-id3v1.mp3")));
    tags.structSize = sizeof(MediaTags);
    SetText(tags.title, u"Tagged Title");
    SetText(tags.artist, u"Some Artist");
    SetText(tags.album, u"Some Album");
    SetText(tags.genre, u"Jazz");
    tags.trackNumber = 4;
    tags.year = 1999;
  }

  std::int32_t AddTrack(const MediaTags* with, TrackDetails* added, const char16_t* drive,
                        QoWindow window = nullptr) {
    const std::int32_t result = test::WithPlatform(
        faults, [&] { return KvAddTrack(Q(source), with, Q(drive), added, window, nullptr); });
    return result;
  }

  std::u16string source;
  MediaTags tags{};
};

TEST_F(ExtendedAddDelete, AddsToTheEmptiestFolderAndDeletesAgain) {
  const Tree before = Snapshot(root);
  TrackDetails added{};
  added.structSize = sizeof(TrackDetails);
  ASSERT_EQ(AddTrack(&tags, &added, root.c_str()), QO_RESULT_OK);
  EXPECT_EQ(added.trackId, 3);
  EXPECT_EQ(FromQo(added.title), u"Tagged Title");
  EXPECT_EQ(FromQo(added.artist), u"Some Artist");
  EXPECT_EQ(FromQo(added.devicePath), root + u"iPod_Control\\Music\\F01\\AAAA.mp3");
  EXPECT_EQ(added.trackNumber, 4);
  EXPECT_EQ(added.year, 1999);
  EXPECT_EQ(added.sampleRate, 44100u);
  EXPECT_EQ(added.bitRate, 128u);
  EXPECT_NE(added.databaseId, 0u);
  EXPECT_EQ(ReadBytes(FromQo(added.devicePath)), DataFile("cbr128-stereo-id3v1.mp3"));

  if (Gpod::Available()) {
    const auto library = GpodLibraryPeer::Read(Database());
    ASSERT_TRUE(library);
    const auto* track = library->Track(3);
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->title, "Tagged Title");
    EXPECT_EQ(track->album, "Some Album");
    EXPECT_EQ(track->genre, "Jazz");
    EXPECT_EQ(track->ipodPath, ":iPod_Control:Music:F01:AAAA.mp3");
  }

  {
    const test::InstalledPlatform installed(faults);
    EXPECT_EQ(KvDeleteTrack(Q(root), 3, nullptr), QO_RESULT_OK);
    EXPECT_EQ(KvDeleteTrack(Q(root), 3, nullptr), QO_RESULT_NO_SUCH_TRACK);
  }
  Tree after = Snapshot(root);
  after.erase(root + u"iPod_Control\\iTunes\\iTunesDB.bak");
  Tree expected = before;
  expected.erase(root + u"iPod_Control\\iTunes\\iTunesDB");
  after.erase(root + u"iPod_Control\\iTunes\\iTunesDB");
  EXPECT_EQ(after, expected) << Describe(after);
  const DatabaseCheck check = CheckDatabase(Database());
  EXPECT_EQ(check.TrackIds(), (std::vector<std::int32_t>{1, 2}));
}

TEST_F(ExtendedAddDelete, WithoutTagsTheFileSpeaksForItselfAndTheCopyReportsItsProgress) {
  struct Case {
    const char* file;
    std::u16string title, artist;  // the file's own tags, else the file name
  };
  const Case cases[] = {
      {"cbr128-stereo-id3v1.mp3", u"Tone", u"Halyard"},
      {"cbr64-mono.mp3", u"Song", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_TRUE(WriteBytes(source, DataFile(c.file)));
    TrackDetails added{};
    added.structSize = sizeof(TrackDetails);
    ProgressWindow window;
    ASSERT_EQ(AddTrack(nullptr, &added, nullptr, window.Handle()), QO_RESULT_OK);
    EXPECT_EQ(FromQo(added.title), c.title);
    EXPECT_EQ(FromQo(added.artist), c.artist);
    // The exact duration the tag reader gives, not the frame walk's.
    EXPECT_EQ(added.durationMs, 3000u);
    // One block, then the final message, both with the add's message number.
    EXPECT_EQ(window.Messages(), (std::vector<ProgressMessage>{{QO_ADD_PROGRESS_MESSAGE, 0, 100},
                                                               {QO_ADD_PROGRESS_MESSAGE, 100, 0}}));
  }
}

// The source is read through one open handle (size, inspection, tags) and opened once more to be
// copied, with the host's tags and without; a file already on the device is not copied.
TEST_F(ExtendedAddDelete, TheSourceOpensOnceToBeReadAndOnceToBeCopied) {
  const auto opensOfSourceSince = [&](std::size_t from) {
    const auto& trace = faults.Trace();
    return std::count(trace.begin() + static_cast<std::ptrdiff_t>(from), trace.end(),
                      "OpenFile " + ToUtf8(source));
  };
  const MediaTags* const hostTags[] = {&tags, nullptr};
  for (const MediaTags* with : hostTags) {
    const std::size_t from = faults.Trace().size();
    ASSERT_EQ(AddTrack(with, nullptr, root.c_str()), QO_RESULT_OK);
    EXPECT_EQ(opensOfSourceSince(from), 2);
  }
  source = music + u"F00\\Placed.mp3";
  ASSERT_TRUE(WriteBytes(source, DataFile("cbr64-mono.mp3")));
  const std::size_t from = faults.Trace().size();
  ASSERT_EQ(AddTrack(nullptr, nullptr, root.c_str()), QO_RESULT_OK);
  EXPECT_EQ(opensOfSourceSince(from), 1);
}

TEST_F(ExtendedAddDelete, AnAudiobookInspectsAsTheMp4FileItIs) {
  source = media + u"Book.M4B";
  ASSERT_TRUE(WriteBytes(source, DataFile("aac-stereo.m4a")));
  TrackDetails added{};
  added.structSize = sizeof(TrackDetails);
  ASSERT_EQ(AddTrack(nullptr, &added, root.c_str()), QO_RESULT_OK);
  EXPECT_EQ(FromQo(added.devicePath), root + u"iPod_Control\\Music\\F01\\AAAA.m4b");
  EXPECT_EQ(added.mediaKind, static_cast<std::uint32_t>(QO_MEDIA_KIND_AUDIOBOOK));
  EXPECT_GT(added.sampleRate, 0u);
}

TEST_F(ExtendedAddDelete, ADeletionNeverRemovesAFileOutsideTheMusicFolders) {
  // Locations a damaged or hostile database may hold for a track: none of them is deleted.
  const std::u16string locations[] = {
      u":iPod_Control:iTunes:iTunesDB.bak",
      u":iPod_Control:Music:..:iTunes:iTunesDB.bak",
      u":iPod_Control:Music",
  };
  for (const auto& location : locations) {
    DatabaseShape shape;
    shape.dataSetCount = 3;
    shape.tracks = SimpleTracks(2);
    shape.tracks[1].location = location;
    const auto before = BuildDatabase(shape).bytes;
    MakeDevice(before);
    ASSERT_TRUE(WriteBytes(DatabasePath(root) + u".bak", Pattern(40)));
    const std::int32_t result =
        test::WithPlatform(faults, [&] { return KvDeleteTrack(Q(root), 2, nullptr); });
    EXPECT_EQ(result, QO_RESULT_OK);
    // The backup is the database from before the deletion, not deleted after it.
    EXPECT_EQ(ReadBytes(DatabasePath(root) + u".bak"), std::optional(before));
    EXPECT_TRUE(Exists(music + u"F00\\T1.mp3"));
    EXPECT_TRUE(Exists(music.substr(0, music.size() - 1)));
  }
}

TEST_F(ExtendedAddDelete, TheDeviceModelDecidesWhetherTheDatabaseIsWritten) {
  struct Case {
    const char* sysInfo;  // iPod_Control\Device\SysInfo; none when null
    std::int32_t result;
  };
  const Case cases[] = {
      {"ModelNumStr: xA146\n", QO_RESULT_OK},           // a 5th generation: a plain database
      {"ModelNumStr: xB147\n", QO_RESULT_KEY_UNKNOWN},  // a classic, its signing key unknown
      {"ModelNumStr: xB147\nFirewireGuid: 0x000A27001A2B3C4D\n", QO_RESULT_OK},  // signed
      {"ModelNumStr: xC062\n", QO_RESULT_UNSUPPORTED},  // a nano 5th generation: hash72
      {"ModelNumStr: M9724\n", QO_RESULT_OK},           // a shuffle: with its iTunesSD
      {"ModelNumStr: xZ999\n", QO_RESULT_OK},           // unknown, no hint in the header
      {nullptr, QO_RESULT_OK},                          // no SysInfo at all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sysInfo == nullptr ? "none" : c.sysInfo);
    SetUp();  // the device and the source afresh
    RemoveFile(root + u"iPod_Control\\Device\\SysInfo");
    MakeFolder(root + u"iPod_Control\\Device");
    if (c.sysInfo != nullptr) {
      const std::string text = c.sysInfo;
      std::vector<std::byte> bytes(text.size());
      std::transform(text.begin(), text.end(), bytes.begin(),
                     [](char ch) { return static_cast<std::byte>(ch); });
      ASSERT_TRUE(WriteBytes(root + u"iPod_Control\\Device\\SysInfo", bytes));
    }
    // KvGetDeviceInfo tells the host the same beforehand.
    DeviceInfo info{};
    info.structSize = sizeof info;
    ASSERT_EQ(test::WithPlatform(faults, [&] { return KvGetDeviceInfo(Q(root), &info); }), 0);
    EXPECT_EQ(info.notWritableReason, static_cast<std::uint32_t>(c.result));
    EXPECT_EQ(info.writable, c.result == QO_RESULT_OK ? 1u : 0u);
    const Tree before = Snapshot(root);
    EXPECT_EQ(AddTrack(&tags, nullptr, root.c_str()), c.result);
    const std::int32_t deleted =
        test::WithPlatform(faults, [&] { return KvDeleteTrack(Q(root), 1, nullptr); });
    EXPECT_EQ(deleted, c.result);
    if (c.result != QO_RESULT_OK) {
      EXPECT_EQ(Snapshot(root), before) << Describe(Snapshot(root));
    }
  }
}

TEST_F(ExtendedAddDelete, ADeletionResolvesLocationsAsWindowsDoes) {
  // Track 2 is deleted; its file F00\T2.mp3 goes only when its location names it below the
  // music folder, however the steps are separated, and no remaining track names it.
  struct Case {
    const char16_t* name;
    std::u16string_view deleted;
    std::u16string_view remaining;  // track 1's location
    bool fileGoes;
  };
  const Case cases[] = {
      {u"dot-dot after a backslash", u":iPod_Control:Music:..\\iTunes\\iTunesDB",
       u":iPod_Control:Music:F00:T1.mp3", false},
      {u"dot-dot inside a step", u":iPod_Control:Music:F00\\..\\..\\iTunes\\iTunesDB",
       u":iPod_Control:Music:F00:T1.mp3", false},
      {u"slashes", u":iPod_Control/Music/../iTunes/iTunesDB", u":iPod_Control:Music:F00:T1.mp3",
       false},
      {u"a short alias", u":iPod_Control:Music:F00:T2~1.mp3", u":iPod_Control:Music:F00:T1.mp3",
       false},
      {u"shared through a backslash", u":iPod_Control:Music:F00:T2.mp3",
       u":iPod_Control:Music:F00\\T2.mp3", false},
      {u"shared in another case", u":iPod_Control:Music:F00:T2.mp3",
       u":IPOD_CONTROL:music:f00:t2.MP3.", false},
      {u"a backslash inside a step", u":iPod_Control:Music\\F00\\T2.mp3",
       u":iPod_Control:Music:F00:T1.mp3", true},
      {u"colons", u":iPod_Control:Music:F00:T2.mp3", u":iPod_Control:Music:F00:T1.mp3", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.name));
    DatabaseShape shape;
    shape.dataSetCount = 3;
    shape.tracks = SimpleTracks(2);
    shape.tracks[0].location = std::u16string(c.remaining);
    shape.tracks[1].location = std::u16string(c.deleted);
    MakeDevice(BuildDatabase(shape).bytes);
    ASSERT_TRUE(WriteBytes(music + u"F00\\T1.mp3", Pattern(10)));
    ASSERT_TRUE(WriteBytes(music + u"F00\\T2.mp3", Pattern(10)));
    const std::int32_t result =
        test::WithPlatform(faults, [&] { return KvDeleteTrack(Q(root), 2, nullptr); });
    EXPECT_EQ(result, QO_RESULT_OK);
    const auto database = ReadBytes(DatabasePath(root));
    ASSERT_TRUE(database.has_value());
    EXPECT_EQ(CheckDatabase(*database).TrackIds(), (std::vector<std::int32_t>{1}));
    EXPECT_TRUE(Exists(music + u"F00\\T1.mp3"));
    EXPECT_EQ(Exists(music + u"F00\\T2.mp3"), !c.fileGoes);
  }
}

TEST_F(ExtendedAddDelete, ACopyTakesNoNameATrackHoldsWhoseFileIsMissing) {
  // F01 is the emptiest folder; tracks 3 and 4 name files there that the device has lost.
  DatabaseShape shape;
  shape.dataSetCount = 4;
  shape.tracks = SimpleTracks(4);
  shape.tracks[2].location = u":IPOD_CONTROL:music:f01:aaaa.MP3.";
  shape.tracks[3].location = u":iPod_Control:Music\\F01\\AAAB.mp3";
  MakeDevice(BuildDatabase(shape).bytes);
  TrackDetails added{};
  added.structSize = sizeof(TrackDetails);
  ASSERT_EQ(AddTrack(&tags, &added, root.c_str()), QO_RESULT_OK);
  EXPECT_EQ(FromQo(added.devicePath), music + u"F01\\AAAC.mp3");
  const std::int32_t deleted =
      test::WithPlatform(faults, [&] { return KvDeleteTrack(Q(root), added.trackId, nullptr); });
  EXPECT_EQ(deleted, QO_RESULT_OK);
  EXPECT_FALSE(Exists(music + u"F01\\AAAC.mp3")) << "the new track's file is its own";

  // KvWriteMusicEx names its copies as it always has: by the files of F23 alone.
  shape.tracks[3].location = u":iPod_Control:Music:F23:AAAA.mp3";
  MakeDevice(BuildDatabase(shape).bytes);
  MakeFolder(music + u"F23");
  TrackEntry entry{};
  ASSERT_EQ(Add(source, &entry), 0);
  EXPECT_EQ(FromQo(entry.devicePath), music + u"F23\\AAAA.MP3");
}

TEST_F(ExtendedAddDelete, AFileAlreadyInTheMusicFoldersIsEnteredWhereItIs) {
  const auto song = DataFile("cbr128-stereo-id3v1.mp3");
  ASSERT_TRUE(WriteBytes(music + u"F01\\Lost.mp3", song));
  // Track 1 names F00\T1.mp3; it now holds a song too.
  ASSERT_TRUE(WriteBytes(music + u"F00\\T1.mp3", song));
  // The files and everything but the database stay as they are.
  const auto filesBut = [&](Tree tree) {
    tree.erase(DatabasePath(root));
    tree.erase(DatabasePath(root) + u".bak");
    return tree;
  };
  const Tree before = Snapshot(root);

  // Spelled as Windows would still find it: another case, slashes.
  source = root + u"ipod_control/MUSIC/f01//Lost.mp3";
  TrackDetails added{};
  added.structSize = sizeof(TrackDetails);
  ProgressWindow window;
  ASSERT_EQ(AddTrack(nullptr, &added, root.c_str(), window.Handle()), QO_RESULT_OK);
  EXPECT_EQ(added.trackId, 3);
  EXPECT_EQ(FromQo(added.title), u"Tone");  // the file's own tags
  EXPECT_EQ(added.fileSize, song.size());
  EXPECT_EQ(FromQo(added.devicePath), music + u"F01\\Lost.mp3");
  EXPECT_TRUE(window.Messages().empty());
  EXPECT_EQ(filesBut(Snapshot(root)), filesBut(before)) << Describe(Snapshot(root));
  if (Gpod::Available()) {
    const auto library = GpodLibraryPeer::Read(Database());
    ASSERT_TRUE(library);
    const auto* track = library->Track(3);
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->ipodPath, ":iPod_Control:Music:F01:Lost.mp3");
  }

  // A file a track names, however spelled, is refused and nothing changes.
  const Tree entered = Snapshot(root);
  for (const std::u16string& named : {music + u"F01\\Lost.mp3", music + u"f00\\t1.MP3",
                                      root + u"IPOD_CONTROL\\Music\\F00\\T1.mp3"}) {
    SCOPED_TRACE(ToUtf8(named));
    source = named;
    EXPECT_EQ(AddTrack(&tags, nullptr, root.c_str()), QO_RESULT_BAD_ARGUMENT);
    EXPECT_EQ(Snapshot(root), entered) << Describe(Snapshot(root));
  }

  // Outside the numbered folders a file of the device is copied as any other.
  ASSERT_TRUE(WriteBytes(music + u"Loose.mp3", song));
  source = music + u"Loose.mp3";
  ASSERT_EQ(AddTrack(nullptr, &added, root.c_str()), QO_RESULT_OK);
  EXPECT_NE(FromQo(added.devicePath), source);
  EXPECT_EQ(ReadBytes(FromQo(added.devicePath)), song);
}

TEST_F(ExtendedAddDelete, RefusalsChangeNothing) {
  const Tree before = Snapshot(root);
  MediaTags wrongSize = tags;
  wrongSize.structSize = 4;
  EXPECT_EQ(AddTrack(&wrongSize, nullptr, root.c_str()), QO_RESULT_BAD_ARGUMENT);
  EXPECT_EQ(AddTrack(&tags, nullptr, u"Q:\\"), QO_RESULT_NO_DEVICE);
  const std::u16string text = media + u"notes.mp3";
  ASSERT_TRUE(WriteBytes(text, Pattern(3000)));
  source = text;
  EXPECT_EQ(AddTrack(&tags, nullptr, root.c_str()), QO_RESULT_NOT_MEDIA);
  source = media + u"Song.MP3";
  faults.OverrideVolume({1000, 1u << 30});
  EXPECT_EQ(AddTrack(&tags, nullptr, root.c_str()), QO_RESULT_NO_SPACE);
  faults.ForwardVolumeQuery();

  ByteVector damaged = Database();
  SetU32(damaged, 8, static_cast<std::uint32_t>(damaged.size() + 1));
  ASSERT_TRUE(WriteBytes(DatabasePath(root), damaged));
  EXPECT_EQ(AddTrack(&tags, nullptr, root.c_str()), QO_RESULT_DAMAGED);
  {
    const test::InstalledPlatform installed(faults);
    EXPECT_EQ(KvDeleteTrack(Q(root), 1, nullptr), QO_RESULT_DAMAGED);
  }

  // The header's hashing scheme: hash58 without a key found, then hash72.
  ByteVector signed_ = before.at(DatabasePath(root)).value();
  signed_[48] = std::byte{1};
  ASSERT_TRUE(WriteBytes(DatabasePath(root), signed_));
  EXPECT_EQ(AddTrack(&tags, nullptr, root.c_str()), QO_RESULT_KEY_UNKNOWN);
  signed_[48] = std::byte{2};
  ASSERT_TRUE(WriteBytes(DatabasePath(root), signed_));
  EXPECT_EQ(AddTrack(&tags, nullptr, root.c_str()), QO_RESULT_UNSUPPORTED);

  RemoveFile(DatabasePath(root));
  EXPECT_EQ(AddTrack(&tags, nullptr, root.c_str()), QO_RESULT_NOT_READ);
  ASSERT_TRUE(WriteBytes(DatabasePath(root), before.at(DatabasePath(root)).value()));
  EXPECT_EQ(Snapshot(root), before) << Describe(Snapshot(root));
}

}  // namespace
}  // namespace halyard::test
