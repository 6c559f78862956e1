#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "add_fixture.h"
#include "support/current_folder.h"
#include "support/progress_window.h"

namespace halyard {
namespace {

using platform::Fault;
using platform::Operation;
using test::ByteVector;
using test::Tree;

constexpr std::size_t kSourceSize = 5000;

class AddTest : public ::testing::Test, public test::AddFixture {};

// What the device holds afterwards, from the table "what stays on the device".
enum class Stays {
  Nothing,      // as before the call
  MusicFolder,  // iPod_Control\Music made, nothing else
  Folders,      // both music folders made, no copy in F23
};

struct ResultCase {
  const char* what;
  std::function<void(test::AddFixture&)>
      arrange;            // after: a device with two tracks, no music folders
  std::u16string source;  // on H:, 5000 bytes unless arranged otherwise
  std::int32_t result;
  std::vector<std::u16string> lines;
  Stays stays;
  bool driveGiven = true;
};

TEST(AddResults, EachFailureHasItsResultLinesAndLeavesTheDeviceAsTold) {
  const auto database = [](test::AddFixture& t) { t.MakeDevice(t.TwoTracks()); };
  const ResultCase cases[] = {
      {"source does not open",
       database,
       u"H:\\missing.mp3",
       1,
       {u"Write to iPod error: open media file failed: H:\\missing.mp3\r",
        u"Write to iPod Mark: 1\r\n"},
       Stays::Nothing},
      {"source held open for writing",
       [](test::AddFixture& t) {
         t.MakeDevice(t.TwoTracks());
         t.env.HoldOpenForWriting(t.media + u"song.mp3");
       },
       u"H:\\song.mp3",
       1,
       {u"Write to iPod error: open media file failed: H:\\song.mp3\r",
        u"Write to iPod Mark: 1\r\n"},
       Stays::Nothing},
      {"too little space",
       [](test::AddFixture& t) {
         t.MakeDevice(t.TwoTracks());
         t.faults.OverrideVolume({kSourceSize - 1, 1u << 30});
         t.Source(u"big.mp3", 1'000'000 + kSourceSize);
       },
       u"H:\\big.mp3",
       2,
       {u"Write to iPod error: not enough free space on ipod.\r"},
       Stays::Nothing},
      {"copy fails",
       [](test::AddFixture& t) {
         t.MakeDevice(t.TwoTracks());
         t.faults.Inject(Fault{Operation::ReadFile, 1, false, u"song.mp3"});
       },
       u"H:\\song.mp3",
       3,
       {u"Write to iPod error: can't copy file : H:\\song.mp3 to "
        u"E:\\iPod_Control\\Music\\F23\\AAAA.mp3.\r",
        u"Write to iPod Mark: 3\r\n"},
       Stays::Folders},
      {"no device",
       [](test::AddFixture&) {},
       u"H:\\song.mp3",
       4,
       {u"Type of Disk: REMOVABLE Type: E:\\\r", u"Find 'iPod_Control' under the disk: E:\\\r",
        u"Type of Disk: FIXED Type: H:\\\r", u"Write to iPod error: Can't find iPod.\r",
        u"Write to iPod Mark: 4\r\n"},
       Stays::Nothing,
       false},
      {"database missing",
       [](test::AddFixture& t) { t.env.MakeDevice(t.root); },
       u"H:\\song.mp3",
       4,
       {u"Write to iPod error: open DB file failed: E:\\iPod_Control\\iTunes\\iTunesDB\r",
        u"Write to iPod Mark: 4\r\n"},
       Stays::Nothing},
      {"music folder cannot be made",
       [](test::AddFixture& t) {
         t.MakeDevice(t.TwoTracks());
         t.faults.Inject(Fault{Operation::CreateDirectory, 1});
       },
       u"H:\\song.mp3",
       5,
       {u"Write to iPod error: can't create directory : E:\\iPod_Control\\Music\r",
        u"Write to iPod Mark: 5\r\n"},
       Stays::Nothing},
      {"a file stands where the music folder goes",
       [](test::AddFixture& t) {
         t.MakeDevice(t.TwoTracks());
         test::WriteText(t.root + u"iPod_Control\\Music", "x");
       },
       u"H:\\song.mp3",
       5,
       {u"Write to iPod error: can't create directory : E:\\iPod_Control\\Music\r",
        u"Write to iPod Mark: 5\r\n"},
       Stays::Nothing},
      {"F23 cannot be made",
       [](test::AddFixture& t) {
         t.MakeDevice(t.TwoTracks());
         t.faults.Inject(Fault{Operation::CreateDirectory, 2});
       },
       u"H:\\song.mp3",
       5,
       {u"Write to iPod error: can't create directory : E:\\iPod_Control\\Music\\F23\r",
        u"Write to iPod Mark: 5\r\n"},
       Stays::MusicFolder},
      {"later kind",
       [](test::AddFixture& t) { t.MakeDevice(t.TwoTracks(5)); },
       u"H:\\song.mp3",
       5,
       {u"Write to iPod error: WriteIpodPlaylist to six generation failed.\r",
        u"Write to iPod Mark: 5\r\n"},
       Stays::Folders},
      {"insertion fails",
       [](test::AddFixture& t) {
         t.MakeDevice(t.TwoTracks());
         // The check, the load, then the new database's create.
         t.faults.Inject(Fault{Operation::OpenFile, 3, true, u"iTunesDB"});
       },
       u"H:\\song.mp3",
       5,
       {u"Write to iPod error: WriteIpodPlaylist failed.\r", u"Write to iPod Mark: 5\r\n"},
       Stays::Folders},
      {"damaged database",
       [](test::AddFixture& t) {
         auto bytes = t.TwoTracks();
         test::SetU32(bytes, 4, 0xFFFF);  // a header longer than the file
         t.MakeDevice(bytes);
       },
       u"H:\\song.mp3",
       5,
       {u"Write to iPod error: WriteIpodPlaylist failed.\r", u"Write to iPod Mark: 5\r\n"},
       Stays::Folders},
      {"empty database",
       [](test::AddFixture& t) { t.MakeDevice({}); },
       u"H:\\song.mp3",
       6,
       {u"Write to iPod error: read DB file failed: E:\\iPod_Control\\iTunes\\iTunesDB\r",
        u"Write to iPod Mark: 6\r\n"},
       Stays::Folders},
      {"database too short for its data set count",
       [](test::AddFixture& t) { t.MakeDevice(test::Bytes("mhbd\x68\0\0\0\0\0\0\0")); },
       u"H:\\song.mp3",
       6,
       {u"Write to iPod error: read DB file failed: E:\\iPod_Control\\iTunes\\iTunesDB\r",
        u"Write to iPod Mark: 6\r\n"},
       Stays::Folders},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::AddFixture t;
    t.Source(u"song.mp3", kSourceSize);
    c.arrange(t);
    const Tree before = test::Snapshot(t.root);
    t.log.Clear();
    TrackEntry entry{};
    EXPECT_EQ(t.Add(c.source, u"Song", &entry, c.driveGiven ? t.root.c_str() : nullptr), c.result);
    EXPECT_EQ(t.Lines(), c.lines);

    Tree expected = before;
    if (c.stays != Stays::Nothing) expected[t.music] = std::nullopt;
    if (c.stays == Stays::Folders) expected[t.copies] = std::nullopt;
    const Tree after = test::Snapshot(t.root);
    EXPECT_TRUE(after == expected) << "device holds:\n"
                                   << test::Describe(after) << "expected:\n"
                                   << test::Describe(expected);
  }
}

constexpr std::size_t kMiB = 1024 * 1024;

std::u16string Text(const QoChar* field) {
  return test::FromQo(field);
}

std::vector<std::int32_t> Ids(const ByteVector& database) {
  return test::CheckDatabase(database).TrackIds();
}

TEST_F(AddTest, AddsTheCopyUnderItsGeneratedNameAndDescribesIt) {
  const ByteVector database = TwoTracks();
  MakeDevice(database);
  MakeMusicFolders();
  test::MakeFolder(media + u"x");
  const auto source = Source(u"x\\song.MP3", 5 * kMiB);
  const Tree before = test::Snapshot(root);
  test::ProgressWindow window;
  TrackEntry entry{};
  log.Clear();

  EXPECT_EQ(Add(source, u"Song", &entry, root.c_str(), window.Handle()), 0);

  EXPECT_EQ(entry.trackId, 3);
  EXPECT_EQ(entry.fileSize, static_cast<std::int32_t>(5 * kMiB));
  EXPECT_EQ(Text(entry.fileName), u"Song.MP3");
  EXPECT_EQ(Text(entry.devicePath), u"E:\\iPod_Control\\Music\\F23\\AAAA.MP3");
  EXPECT_EQ(Lines(), std::vector<std::u16string>{u"Write to iPod Mark: 0\r\n"});
  const std::vector<test::ProgressMessage> progress = {{QO_ADD_PROGRESS_MESSAGE, 0, 40},
                                                       {QO_ADD_PROGRESS_MESSAGE, 0, 80},
                                                       {QO_ADD_PROGRESS_MESSAGE, 0, 100},
                                                       {QO_ADD_PROGRESS_MESSAGE, 100, 0}};
  EXPECT_EQ(window.Messages(), progress);

  const Tree after = test::Snapshot(root);
  Tree expected = before;
  expected[copies + u"AAAA.MP3"] = test::Pattern(5 * kMiB);
  expected[test::DatabasePath(root)] = Database();
  expected[test::DatabasePath(root) + u".bak"] = database;
  EXPECT_TRUE(after == expected) << test::Describe(after);

  const auto check = test::CheckDatabase(Database());
  EXPECT_TRUE(check.Consistent()) << check.Report();
  ASSERT_EQ(check.TrackIds(), (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_EQ(check.tracks[2].location, u":iPod_Control:Music:F23:AAAA.MP3");
  EXPECT_EQ(check.tracks[2].title, u"Song");

  // Neither entry nor window nor space: only the result and the device tell.
  EXPECT_EQ(Add(source, u"Again", nullptr, root.c_str()), 0);
  EXPECT_EQ(test::ReadBytes(copies + u"AAAB.MP3"), test::Pattern(5 * kMiB));
  EXPECT_EQ(Ids(Database()), (std::vector<std::int32_t>{1, 2, 3, 4}));
}

TEST_F(AddTest, FoundDeviceAndSpaceReportAreLoggedBeforeTheClosingLine) {
  MakeDevice(TwoTracks());
  const auto source = Source(u"song.mp3", kSourceSize);
  faults.OverrideVolume({std::uint64_t{1} << 30, std::uint64_t{4} << 30});
  DeviceSpace space{-1, -1};
  log.Clear();
  EXPECT_EQ(Add(source, u"Song", nullptr, nullptr, nullptr, &space), 0);
  EXPECT_EQ(space.totalMb, 4096);
  EXPECT_EQ(space.freeMb, 1024);
  const std::vector<std::u16string> lines = {
      u"Type of Disk: REMOVABLE Type: E:\\\r",
      u"Find 'iPod_Control' under the disk: E:\\\r",
      u"Find out 'iPod_Control' under the disk: E:\\\r",
      u"Get iPod FreeSpace and TotalSpace.\r",
      u"FreeSpace is 1024 M;  TotalSpace is 4096 M;\r",
      u"Write to iPod Mark: 0\r\n",
  };
  EXPECT_EQ(Lines(), lines);
}

TEST(AddSpace, FileMayExceedTheFreeSpaceByTheAllowance) {
  struct Case {
    std::optional<std::uint64_t> available;  // none: the volume query fails
    std::size_t size;
    std::int32_t result;
  };
  const Case cases[] = {
      {600'000, 1'500'000, 0}, {600'000, 1'600'000, 0},  // exactly the allowance short
      {600'000, 1'600'001, 2}, {600'000, 1'700'000, 2},
      {0, 1'000'000, 0},       {std::nullopt, 1'700'000, 0},  // no answer: not checked
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    test::AddFixture t;
    t.MakeDevice(t.TwoTracks());
    const auto source = t.Source(u"song.mp3", c.size);
    if (c.available) {
      t.faults.OverrideVolume({*c.available, 1u << 30});
    } else {
      t.faults.FailVolumeQuery();
    }
    t.log.Clear();
    EXPECT_EQ(t.Add(source), c.result);
    const bool closed = t.log.Contains(u"Write to iPod Mark");
    EXPECT_EQ(closed, c.result != 2) << "a refusal for space has no closing line";
    EXPECT_EQ(test::Exists(t.copies + u"AAAA.mp3"), c.result == 0);
  }
}

// The position of the first trace line equal to `line` after `from`; the trace's size if none.
std::size_t Find(const std::vector<std::string>& trace, const std::string& line,
                 std::size_t from = 0) {
  for (std::size_t i = from; i < trace.size(); ++i) {
    if (trace[i] == line) return i;
  }
  return trace.size();
}

TEST_F(AddTest, MissingMusicFoldersAreMadeInOrderBeforeTheDatabaseIsLoaded) {
  MakeDevice(TwoTracks());
  const auto source = Source(u"song.mp3", kSourceSize);
  EXPECT_EQ(Add(source), 0);
  const auto& trace = faults.Trace();
  const std::size_t musicFolder = Find(trace, "CreateDirectory E:\\iPod_Control\\Music");
  const std::size_t copyFolder = Find(trace, "CreateDirectory E:\\iPod_Control\\Music\\F23");
  const std::string open = "OpenFile E:\\iPod_Control\\iTunes\\iTunesDB";
  const std::size_t load = Find(trace, open, Find(trace, open) + 1);
  EXPECT_LT(musicFolder, copyFolder);
  EXPECT_LT(copyFolder, load);
  EXPECT_LT(load, trace.size());

  faults.ClearFaults();
  const int made = faults.Calls(Operation::CreateDirectory);
  EXPECT_EQ(Add(source), 0);
  EXPECT_EQ(faults.Calls(Operation::CreateDirectory), made) << "existing folders are kept";
}

TEST_F(AddTest, LaterKindIsRefusedBeforeAnyCopy) {
  MakeDevice(TwoTracks(5));
  const auto source = Source(u"song.mp3", kSourceSize);
  test::ProgressWindow window;
  TrackEntry entry{};
  entry.trackId = -7;
  EXPECT_EQ(Add(source, u"Song", &entry, root.c_str(), window.Handle()), 5);
  EXPECT_TRUE(window.Messages().empty());
  EXPECT_EQ(entry.trackId, -7) << "the entry is not touched";
  for (const auto& line : faults.Trace()) {
    EXPECT_EQ(line.find("F23\\"), std::string::npos) << line;
  }
  EXPECT_TRUE(test::IsFolder(copies.substr(0, copies.size() - 1)));
}

TEST_F(AddTest, FailedInsertionDeletesTheCopyButTheEntryKeepsTheIdentifier) {
  const ByteVector database = TwoTracks();
  MakeDevice(database);
  const auto source = Source(u"song.mp3", kSourceSize);
  faults.Inject(Fault{Operation::OpenFile, 3, true, u"iTunesDB"});
  test::ProgressWindow window;
  TrackEntry entry{};
  EXPECT_EQ(Add(source, u"Song", &entry, root.c_str(), window.Handle()), 5);
  EXPECT_EQ(entry.trackId, 3);
  EXPECT_EQ(Text(entry.devicePath), copies + u"AAAA.mp3");
  EXPECT_EQ(Text(entry.fileName), u"Song.mp3");
  EXPECT_EQ(entry.fileSize, static_cast<std::int32_t>(kSourceSize));
  EXPECT_EQ(window.Messages().size(), 2u) << "the copy was made";
  EXPECT_FALSE(test::Exists(copies + u"AAAA.mp3"));
  EXPECT_EQ(Database(), database);
}

TEST_F(AddTest, GivenRootIsUsedWithoutScanningTheDrives) {
  MakeDevice(TwoTracks());
  const auto source = Source(u"song.mp3", kSourceSize);
  log.Clear();
  EXPECT_EQ(Add(source, u"Song", nullptr, media.c_str()), 4);
  const std::vector<std::u16string> lines = {
      u"Write to iPod error: open DB file failed: H:\\iPod_Control\\iTunes\\iTunesDB\r",
      u"Write to iPod Mark: 4\r\n"};
  EXPECT_EQ(Lines(), lines);
  EXPECT_EQ(faults.Calls(Operation::GetLogicalDriveStrings), 0);
}

TEST_F(AddTest, EmptyRootMakesEveryPathRelativeToTheCurrentFolder) {
  MakeDevice(TwoTracks());
  const auto source = Source(u"song.mp3", kSourceSize);
  TrackEntry entry{};
  log.Clear();
  {
    test::CurrentFolderScope here(root);
    ASSERT_TRUE(here.Changed());
    EXPECT_EQ(Add(source, u"Song", &entry, u""), 0);
  }
  EXPECT_EQ(Text(entry.devicePath), u"iPod_Control\\Music\\F23\\AAAA.mp3");
  EXPECT_EQ(test::ReadBytes(copies + u"AAAA.mp3"), test::Pattern(kSourceSize));
  EXPECT_EQ(Ids(Database()), (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_EQ(Lines(), std::vector<std::u16string>{u"Write to iPod Mark: 0\r\n"})
      << "no drive is scanned";
}

TEST_F(AddTest, ExtensionComesFromTheFileNameNotFromAFolder) {
  MakeDevice(TwoTracks());
  test::MakeFolder(media + u"Music.old");
  const std::u16string sources[] = {Source(u"Music.old\\song", kSourceSize),
                                    Source(u"plain", kSourceSize)};
  const std::u16string names[] = {u"AAAA.", u"AAAB."};
  for (int i = 0; i < 2; ++i) {
    TrackEntry entry{};
    EXPECT_EQ(Add(sources[i], u"Song", &entry, root.c_str()), 0);
    EXPECT_EQ(Text(entry.fileName), u"Song.");
    EXPECT_EQ(Text(entry.devicePath), copies + names[i]);
    // Windows drops the trailing dot: the file is AAAA, and a lookup of AAAA. finds it.
    EXPECT_TRUE(test::Exists(copies + names[i]));
  }
  EXPECT_EQ(Ids(Database()), (std::vector<std::int32_t>{1, 2, 3, 4}));
}

TEST_F(AddTest, CopyPathTooLongForTheEntryIsRefusedBeforeAnything) {
  MakeDevice(TwoTracks());
  // E:\iPod_Control\Music\F23\AAAA. is 31 units: 224 more fill the entry's 255.
  const std::u16string fits(224, u'x');
  const auto fitting = Source(u"s." + fits, 10);
  log.Clear();
  EXPECT_EQ(Add(media + u"s." + fits + u"x", u"Song", nullptr, nullptr), 1);
  EXPECT_EQ(faults.TotalCalls(), 0);
  EXPECT_EQ(log.Text(), u"");

  TrackEntry entry{};
  EXPECT_EQ(Add(fitting, u"Song", &entry, nullptr), 0);
  EXPECT_EQ(Text(entry.devicePath), copies + u"AAAA." + fits);
  EXPECT_EQ(Text(entry.devicePath).size(), 255u);
}

// The track record's size field cannot hold such a source, nor a FAT32 device store it.
TEST_F(AddTest, SourceOf4GiBOrMoreIsRefusedBeforeAnything) {
  MakeDevice(TwoTracks());
  const auto before = test::Snapshot(root);
  for (const std::uint64_t size :
       {std::uint64_t{1} << 32, (std::uint64_t{1} << 32) + 105'000'000}) {
    SCOPED_TRACE(size);
    const std::u16string source = media + u"huge.mp4";
    ASSERT_TRUE(test::MakeSparseFile(source, size));
    log.Clear();
    const std::size_t callsBefore = faults.Trace().size();
    TrackEntry entry{};
    DeviceSpace space{};
    EXPECT_EQ(Add(source, u"Huge", &entry, nullptr, nullptr, &space), 1);
    EXPECT_EQ(log.Text(), u"");
    for (std::size_t i = callsBefore; i < faults.Trace().size(); ++i) {
      EXPECT_NE(faults.Trace()[i].find("huge.mp4"), std::string::npos)
          << "only the source is looked at: " << faults.Trace()[i];
    }
    EXPECT_EQ(test::Snapshot(root), before) << test::Describe(test::Snapshot(root));
    EXPECT_EQ(entry.trackId, 0);
    EXPECT_EQ(space.totalMb, 0);
    test::RemoveFile(source);
  }
}

TEST_F(AddTest, RootLongerThanItsBufferIsNoDevice) {
  MakeDevice(TwoTracks());
  const auto source = Source(u"song.mp3", kSourceSize);
  log.Clear();
  EXPECT_EQ(Add(source, u"Song", nullptr, u"E:\\.\\.\\.\\."), 4);
  const std::vector<std::u16string> lines = {u"Write to iPod error: Can't find iPod.\r",
                                             u"Write to iPod Mark: 4\r\n"};
  EXPECT_EQ(Lines(), lines);
}

TEST_F(AddTest, LongFileNameIsCutAt255Units) {
  MakeDevice(TwoTracks());
  const auto source = Source(u"song.mp3", kSourceSize);
  struct Case {
    std::u16string title;
    std::u16string fileName;
  };
  const std::u16string a252(252, u'a');
  const Case cases[] = {
      {std::u16string(300, u'a'), std::u16string(255, u'a')},
      {a252.substr(1), a252.substr(1) + u".mp3"},  // exactly 255
      {a252, a252 + u".mp"},
      // A character of two units is not cut in half.
      {std::u16string(254, u'a') + u"\U0001F3B5", std::u16string(254, u'a')},
  };
  for (const auto& c : cases) {
    TrackEntry entry{};
    EXPECT_EQ(Add(source, c.title.c_str(), &entry, root.c_str()), 0);
    EXPECT_EQ(Text(entry.fileName), c.fileName);
  }
}

TEST_F(AddTest, CopyThatDoesNotReopenHasSizeMinusOne) {
  MakeDevice(TwoTracks());
  const auto source = Source(u"song.mp3", kSourceSize);
  // The copy's create, then the open for its size.
  faults.Inject(Fault{Operation::OpenFile, 2, false, u"F23"});
  TrackEntry entry{};
  EXPECT_EQ(Add(source, &entry), 0);
  EXPECT_EQ(entry.fileSize, -1);
  EXPECT_EQ(entry.trackId, 3);
}

}  // namespace
}  // namespace halyard
