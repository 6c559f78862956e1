// KvInitDevice on a device folder without a database: the blank database is the one libgpod
// writes for a blank device, with the master playlist ready for the indexes of the tracks added
// later; libgpod and the library's own readers take it and add tracks to it; the model's music
// folders, its signature and a shuffle's iTunesSD come with it; every refusal and failure leaves
// the device as it was.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Qo_Halyard.h"
#include "itdb/database_model.h"
#include "itdb/layout.h"
#include "shuffle/itunes_sd.h"
#include "signing/hash58.h"
#include "support/gpod_peer.h"
#include "support/library_check.h"
#include "support/test_data.h"
#include "transfer/add_fixture.h"
#ifndef _WIN32
#include "platform/emulated/emulated_platform.h"
#endif

namespace halyard::test {
namespace {

using itdb::model::Record;

constexpr char kGuid[] = "000A27001A2B3C4D";
constexpr std::uint32_t kSortIndexType = 52;
constexpr std::uint32_t kJumpTableType = 53;

std::uint32_t Tag(const char (&letters)[5]) {
  return static_cast<std::uint32_t>(letters[0]) | static_cast<std::uint32_t>(letters[1]) << 8 |
         static_cast<std::uint32_t>(letters[2]) << 16 |
         static_cast<std::uint32_t>(letters[3]) << 24;
}

bool IsIndexString(const Record& record) {
  if (record.tag() != Tag("mhod")) return false;
  const std::uint32_t type = itdb::model::StringType(record);
  return type == kSortIndexType || type == kJumpTableType;
}

// Header bytes that two blank databases written at different times never share: the random
// database ids, the master playlist's creation time and id. The lengths and counts that the
// master's indexes add to are left to the consistency check.
bool Varies(std::uint32_t tag, std::size_t offset) {
  if (tag == Tag("mhbd")) {
    return (offset >= 8 && offset < 12) || (offset >= 24 && offset < 32) ||
           (offset >= 72 && offset < 80);
  }
  if (tag == Tag("mhsd")) return offset >= 8 && offset < 12;
  if (tag == Tag("mhyp")) return (offset >= 8 && offset < 16) || (offset >= 24 && offset < 36);
  return false;
}

// Walks both trees side by side, the master playlist's index strings of `ours` left out, and
// reports every record or header byte that differs.
void Compare(const Record& ours, const Record& theirs, const std::string& where,
             std::vector<std::string>& differences) {
  if (ours.tag() != theirs.tag() || ours.header.size() != theirs.header.size()) {
    differences.push_back(where + ": record or header length differs");
    return;
  }
  for (std::size_t i = 0; i < ours.header.size(); ++i) {
    if (ours.header[i] != theirs.header[i] && !Varies(ours.tag(), i)) {
      differences.push_back(where + ": header byte " + std::to_string(i));
    }
  }
  if (ours.tail != theirs.tail) differences.push_back(where + ": tail differs");
  std::vector<const Record*> children;
  for (const Record& child : ours.children) {
    if (!IsIndexString(child)) children.push_back(&child);
  }
  if (children.size() != theirs.children.size()) {
    differences.push_back(where + ": " + std::to_string(children.size()) + " children, libgpod " +
                          std::to_string(theirs.children.size()));
    return;
  }
  for (std::size_t i = 0; i < children.size(); ++i) {
    Compare(*children[i], theirs.children[i], where + "/" + std::to_string(i), differences);
  }
}

// The sort order of every index string of the master playlist of each playlist data set, in
// file order, each asserted empty.
std::vector<std::uint32_t> MasterIndexOrders(const Record& root) {
  std::vector<std::uint32_t> orders;
  for (const Record& set : root.children) {
    for (const Record& list : set.children) {
      for (const Record& playlist : list.children) {
        if (playlist.tag() != Tag("mhyp")) continue;
        for (const Record& string : playlist.children) {
          if (!IsIndexString(string)) continue;
          EXPECT_EQ(string.U32(28).value_or(1), 0u) << "an index of no track holds entries";
          orders.push_back(string.U32(24).value_or(0));
        }
      }
    }
  }
  return orders;
}

// A removable drive E: holding an empty iPod_Control folder.
class BlankDevice : public AddFixture {
 public:
  BlankDevice() { EXPECT_TRUE(MakeFolder(root + u"iPod_Control")); }
  ~BlankDevice() { SetSerial(""); }
  BlankDevice(const BlankDevice&) = delete;
  BlankDevice& operator=(const BlankDevice&) = delete;

  std::int32_t Init(const char16_t* name, const char16_t* drive) {
    return WithPlatform(faults, [&] {
      DeviceSpace space{};
      return KvInitDevice(drive == nullptr ? nullptr : Q(drive),
                          name == nullptr ? nullptr : Q(name), &space);
    });
  }
  std::int32_t Init(const char16_t* name = nullptr) { return Init(name, root.c_str()); }

  void PutSysInfo(const std::string& text) {
    (void)MakeFolder(root + u"iPod_Control\\Device");  // there already for a second file
    ASSERT_TRUE(WriteText(root + u"iPod_Control\\Device\\SysInfo", text));
  }
  bool IsFolder(const std::u16string& path) const {
    std::uint32_t attributes = 0;
    return platform::Native().FindEntry(path.c_str(), &attributes) &&
           (attributes & platform::kAttributeDirectory) != 0;
  }
  // The serial number drive E:'s disk reports; false where the test cannot set one (Windows).
  static bool SetSerial(const std::string& serial) {
#ifdef _WIN32
    return serial.empty();
#else
    platform::EmulatedPlatform::Instance().SetDiskSerialNumber('E', serial);
    return true;
#endif
  }
  std::vector<PlaylistDetails> Playlists() {
    std::vector<PlaylistDetails> entries(4);
    entries[0].structSize = sizeof(PlaylistDetails);
    const std::int32_t listed = WithPlatform(faults, [&] {
      return KvListPlaylists(Q(root), entries.data(), static_cast<std::int32_t>(entries.size()));
    });
    entries.resize(listed < 0 ? 0 : static_cast<std::size_t>(listed));
    return entries;
  }
  std::int32_t TrackCount() {
    return WithPlatform(faults, [&] { return KvListTracks(Q(root), nullptr, 0, nullptr); });
  }
  std::u16string SdPath() const {
    return root + u"iPod_Control\\iTunes\\iTunesSD";
  }
};

// "F07" for 7.
std::u16string FolderName(std::uint32_t number) {
  return {u'F', static_cast<char16_t>(u'0' + number / 10),
          static_cast<char16_t>(u'0' + number % 10)};
}

class InitDevice : public BlankDevice, public ::testing::Test {};

TEST_F(InitDevice, WritesTheDatabaseLibgpodWritesForABlankDevice) {
  if (!Gpod::Available()) GTEST_SKIP() << "libgpod is not built";
  // A name in ASCII: under Wine a name beyond it reached the tool altered, and this compares the
  // layout.
  ASSERT_EQ(Init(u"Kitchen iPod"), QO_RESULT_OK);
  const ByteVector image = Database();
  GpodWriteOptions blank;
  blank.blankMaster = "Kitchen iPod";
  const auto theirs = Gpod::Write({}, blank);
  ASSERT_TRUE(theirs) << "libgpod wrote no blank database";

  const LibraryCheck check = CheckLibrary(image);
  EXPECT_TRUE(check.Consistent()) << check.Report();
  EXPECT_EQ(check.dataSetTypes, (std::vector<std::uint32_t>{1, 3, 2, 4, 8, 6, 10, 5}));
  EXPECT_EQ(U32At(image, 16), 0x30u);
  const auto ourTree = itdb::model::ParseDatabase(image);
  const auto theirTree = itdb::model::ParseDatabase(*theirs);
  ASSERT_TRUE(ourTree && theirTree);
  std::vector<std::string> differences;
  Compare(ourTree->root, theirTree->root, "mhbd", differences);
  EXPECT_TRUE(differences.empty()) << ::testing::PrintToString(differences);
  // Beyond libgpod's: the master playlist of both playlist data sets carries an empty index and
  // jump table of each order the device browses, in libgpod's order, which the adds fill.
  const std::vector<std::uint32_t> orders = {3, 3, 5, 5, 4, 4, 7, 7, 18, 18};
  std::vector<std::uint32_t> twice = orders;
  twice.insert(twice.end(), orders.begin(), orders.end());
  EXPECT_EQ(MasterIndexOrders(ourTree->root), twice);
  EXPECT_TRUE(MasterIndexOrders(theirTree->root).empty());
}

TEST_F(InitDevice, LibgpodAndTheLibraryReadItAndAddTracksToIt) {
  ASSERT_EQ(Init(u"Küchen-iPod"), QO_RESULT_OK);
  const ByteVector image = Database();
  EXPECT_EQ(TrackCount(), 0);
  const auto playlists = Playlists();
  ASSERT_EQ(playlists.size(), 1u);
  EXPECT_EQ(playlists[0].kind, static_cast<std::uint32_t>(QO_PLAYLIST_MASTER));
  EXPECT_EQ(FromQo(playlists[0].name), u"Küchen-iPod");
  EXPECT_EQ(playlists[0].trackCount, 0u);

  if (Gpod::Available()) {
    const auto parsed = Gpod::Parse(image);
    ASSERT_TRUE(parsed) << "libgpod refused the blank database";
    EXPECT_TRUE(parsed->tracks.empty());
    ASSERT_NE(parsed->Master(), nullptr);
    EXPECT_EQ(parsed->Master()->name, "Küchen-iPod");
    // libgpod adds a track to it as to its own.
    const auto grown = GpodLibraryPeer::Rewrite(
        image, {{"Song", "Artist", "Album", "Rock", 1, ":iPod_Control:Music:F00:AAAA.mp3"}});
    ASSERT_TRUE(grown) << "libgpod did not add a track to the blank database";
    const auto read = GpodLibraryPeer::Read(*grown);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->tracks.size(), 1u);
    EXPECT_EQ(read->tracks[0].title, "Song");
  }

  // The library adds one as on any device, indexed in every master playlist.
  const std::u16string source = media + u"song.mp3";
  ASSERT_TRUE(WriteBytes(source, DataFile("cbr64-mono.mp3")));
  TrackDetails added{};
  added.structSize = sizeof added;
  ASSERT_EQ(WithPlatform(
                faults,
                [&] { return KvAddTrack(Q(source), nullptr, Q(root), &added, nullptr, nullptr); }),
            QO_RESULT_OK);
  EXPECT_EQ(TrackCount(), 1);
  const LibraryCheck filled = CheckLibrary(Database());
  EXPECT_TRUE(filled.Consistent()) << filled.Report();
  const auto tree = itdb::model::ParseDatabase(Database());
  ASSERT_TRUE(tree);
  for (const Record& set : tree->root.children) {
    for (const Record& list : set.children) {
      for (const Record& playlist : list.children) {
        for (const Record& string : playlist.children) {
          if (IsIndexString(string)) {
            EXPECT_EQ(string.U32(28), 1u) << "an index left empty";
          }
        }
      }
    }
  }
  if (Gpod::Available()) {
    const auto parsed = Gpod::Parse(Database());
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->tracks.size(), 1u);
    EXPECT_EQ(parsed->Master()->MemberSet(), std::multiset<std::uint32_t>{parsed->tracks[0].id});
  }
}

TEST(InitDeviceCases, MakesTheModelsMusicFoldersKeepingWhatIsThere) {
  struct Case {
    const char* sysInfo;  // empty: none
    const char16_t* name;
    std::uint32_t folders;
    std::u16string master;
  };
  const Case cases[] = {
      {"", nullptr, 20, u"iPod"},                 // a model not known
      {"ModelNumStr: M9160\n", u"", 6, u"iPod"},  // a mini
      {"ModelNumStr: xB147\nFirewireGuid: 0x000A27001A2B3C4D\n", u"Mine", 50, u"Mine"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sysInfo);
    BlankDevice t;
    ASSERT_TRUE(MakeFolder(t.music));
    ASSERT_TRUE(MakeFolder(t.music + u"F03"));
    ASSERT_TRUE(WriteBytes(t.music + u"F03\\KEEP.mp3", Pattern(10)));
    if (c.sysInfo[0] != 0) t.PutSysInfo(c.sysInfo);
    ASSERT_EQ(t.Init(c.name), QO_RESULT_OK);
    const std::u16string last = FolderName(c.folders - 1);
    const std::u16string next = FolderName(c.folders);
    EXPECT_TRUE(t.IsFolder(t.music + u"F00"));
    EXPECT_TRUE(t.IsFolder(t.music + last));
    EXPECT_FALSE(t.IsFolder(t.music + next));
    EXPECT_EQ(ReadBytes(t.music + u"F03\\KEEP.mp3"), Pattern(10));
    EXPECT_FALSE(Exists(DatabasePath(t.root) + u".new"));
    const auto playlists = t.Playlists();
    ASSERT_EQ(playlists.size(), 1u);
    EXPECT_EQ(FromQo(playlists[0].name), c.master);
  }
}

TEST_F(InitDevice, SignsForAHash58ModelWithTheKeyFound) {
  PutSysInfo("ModelNumStr: xB147\n");
  ASSERT_TRUE(SetSerial(""));
  const Tree before = Snapshot(root);
  EXPECT_EQ(Init(), QO_RESULT_KEY_UNKNOWN);
  EXPECT_EQ(Snapshot(root), before) << Describe(Snapshot(root));

  const auto key = signing::DeriveHash58Key(*signing::ParseGuid(kGuid));
  PutSysInfo(std::string("ModelNumStr: xB147\nFirewireGuid: 0x") + kGuid + "\n");
  ASSERT_EQ(Init(), QO_RESULT_OK);
  const ByteVector image = Database();
  EXPECT_TRUE(signing::VerifyHash58(image, key));
  EXPECT_TRUE(CheckLibrary(image).Consistent());
  DeviceInfo info{};
  info.structSize = sizeof info;
  ASSERT_EQ(WithPlatform(faults, [&] { return KvGetDeviceInfo(Q(root), &info); }), 0);
  EXPECT_EQ(info.writable, 1u) << info.notWritableReason;
  if (Gpod::Available()) {
    EXPECT_TRUE(Gpod::Parse(image));
  }
}

TEST(InitDeviceCases, WritesAShufflesItunesSdInTheFormItReads) {
  struct Case {
    const char* model;
    shuffle::SdFormat format;
  };
  const Case cases[] = {{"xA546", shuffle::SdFormat::First}, {"xC306", shuffle::SdFormat::Second}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    BlankDevice t;
    t.PutSysInfo(std::string("ModelNumStr: ") + c.model + "\n");
    // What a shuffle played from before is kept beside the new file.
    ASSERT_TRUE(MakeFolder(t.root + u"iPod_Control\\iTunes"));
    ASSERT_TRUE(WriteBytes(t.SdPath(), Pattern(558)));
    ASSERT_EQ(t.Init(), QO_RESULT_OK);
    const auto sd = ReadBytes(t.SdPath());
    ASSERT_TRUE(sd);
    const auto read = shuffle::ReadItunesSd(*sd);
    ASSERT_TRUE(read) << "the iTunesSD does not read";
    EXPECT_EQ(read->format, c.format);
    EXPECT_TRUE(read->content.tracks.empty());
    EXPECT_EQ(ReadBytes(t.SdPath() + u".bak"), Pattern(558));
    EXPECT_TRUE(t.IsFolder(t.music + u"F02"));
    EXPECT_FALSE(t.IsFolder(t.music + u"F03"));
  }
  // A device that is no shuffle gets none.
  BlankDevice plain;
  ASSERT_EQ(plain.Init(), QO_RESULT_OK);
  EXPECT_FALSE(Exists(plain.SdPath()));
}

TEST(InitDeviceCases, RefusesWithNothingChanged) {
  struct Case {
    const char* what;
    std::function<void(BlankDevice&)> arrange;
    const char16_t* drive;  // null: the device; u"-": none at all
    std::int32_t result;
  };
  const Case cases[] = {
      {"no drive", [](BlankDevice&) {}, u"-", QO_RESULT_BAD_ARGUMENT},
      {"an empty drive", [](BlankDevice&) {}, u"", QO_RESULT_BAD_ARGUMENT},
      {"a drive longer than a root", [](BlankDevice&) {}, u"E:\\iPod_Control\\", 1},
      {"no iPod_Control", [](BlankDevice&) {}, u"G:\\", QO_RESULT_NO_DEVICE},
      {"a database", [](BlankDevice& t) { t.MakeDevice(AddFixture::TwoTracks(3)); }, nullptr,
       QO_RESULT_HAS_DATABASE},
      {"a damaged database",
       [](BlankDevice& t) {
         ASSERT_TRUE(MakeFolder(t.root + u"iPod_Control\\iTunes"));
         ASSERT_TRUE(WriteBytes(DatabasePath(t.root), Pattern(7)));
       },
       nullptr, QO_RESULT_HAS_DATABASE},
      {"an empty database file",
       [](BlankDevice& t) {
         ASSERT_TRUE(MakeFolder(t.root + u"iPod_Control\\iTunes"));
         ASSERT_TRUE(WriteBytes(DatabasePath(t.root), {}));
       },
       nullptr, QO_RESULT_HAS_DATABASE},
      {"a folder named iTunesDB",
       [](BlankDevice& t) {
         ASSERT_TRUE(MakeFolder(t.root + u"iPod_Control\\iTunes"));
         ASSERT_TRUE(MakeFolder(DatabasePath(t.root)));
       },
       nullptr, QO_RESULT_HAS_DATABASE},
      {"the backup alone",
       [](BlankDevice& t) {
         t.MakeDevice(AddFixture::TwoTracks(3));
         ASSERT_TRUE(WriteBytes(DatabasePath(t.root) + u".bak", t.Database()));
         ASSERT_TRUE(RemoveFile(DatabasePath(t.root)));
       },
       nullptr, QO_RESULT_HAS_DATABASE},
      {"a model needing hash72", [](BlankDevice& t) { t.PutSysInfo("ModelNumStr: xC027\n"); },
       nullptr, QO_RESULT_UNSUPPORTED},
      {"another program writing", [](BlankDevice& t) { t.faults.RefuseDeviceLocks(true); }, nullptr,
       QO_RESULT_DEVICE_BUSY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BlankDevice t;
    c.arrange(t);
    const std::u16string other = t.env.Mount('G', platform::DriveType::Removable);
    const Tree device = Snapshot(t.root);
    const Tree empty = Snapshot(other);
    const char16_t* drive = c.drive == nullptr                     ? t.root.c_str()
                            : std::u16string_view(c.drive) == u"-" ? nullptr
                                                                   : c.drive;
    EXPECT_EQ(t.Init(u"x", drive), c.result);
    EXPECT_EQ(Snapshot(t.root), device) << Describe(Snapshot(t.root));
    EXPECT_EQ(Snapshot(other), empty);
    const auto lines = t.Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), u"In the function of KvInitDevice.\r");
    EXPECT_EQ(lines.size(), 2u) << "one line on entry and one for the refusal";
  }
}

TEST(InitDeviceCases, APowerCutAtAnyCallLeavesNoDatabaseOrAWholeOne) {
  // The calls of one whole run, counted once.
  int calls = 0;
  {
    BlankDevice whole;
    ASSERT_EQ(whole.Init(u"x"), QO_RESULT_OK);
    calls = whole.faults.TotalCalls();
  }
  ASSERT_GT(calls, 0);
  for (int cut = 1; cut <= calls; ++cut) {
    SCOPED_TRACE("every call from the " + std::to_string(cut) + "th fails");
    BlankDevice t;
    t.faults.Inject(platform::Fault{std::nullopt, cut, true, u""});
    const std::int32_t result = t.Init(u"x");
    t.faults.ClearFaults();
    const auto image = ReadBytes(DatabasePath(t.root));
    if (result == QO_RESULT_OK || image) {
      ASSERT_TRUE(image);
      EXPECT_TRUE(CheckLibrary(*image).Consistent()) << "a partial database was left";
    } else {
      // A device whose folder cannot be looked at is none.
      EXPECT_TRUE(result == QO_RESULT_NOT_REWRITTEN || result == QO_RESULT_NO_DEVICE) << result;
      // Nothing stops a second try.
      EXPECT_EQ(t.Init(u"x"), QO_RESULT_OK);
    }
  }
}

}  // namespace
}  // namespace halyard::test
