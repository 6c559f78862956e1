// Power cuts and single failing calls in a rewrite on a shuffle, for each kind of writer: the
// database and the iTunesSD a start-up finds are both the ones from before or both the ones
// from after, and iTunesStats is gone only with a database that holds its plays.
//
// The start-up rule for the pair: the database is iTunesDB when whole, else iTunesDB.bak; the
// iTunesSD is, while iTunesDB is whole, iTunesSD (else iTunesSD.bak), and while it is not,
// iTunesSD.bak (none without one).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Qo_Halyard.h"
#include "itdb/database_model.h"
#include "itdb/device_fixture.h"
#include "itdb/layout.h"
#include "reliability/qo_text.h"
#include "shuffle/itunes_sd.h"
#include "shuffle/shuffle_content.h"
#include "support/db_checker.h"
#include "support/device_record_files.h"
#include "support/fault_platform.h"
#include "support/installed_platform.h"
#include "support/test_data.h"

namespace halyard::test {
namespace {

using platform::Fault;
using platform::FaultPlatform;
using shuffle::SdFormat;

// The tracks get ids 5, 6 and 7. The deleting writers take the middle one, so the first track,
// whose play count Merged reads, outlives every writer.
constexpr std::int32_t kFirstId = 5;
// Stored for the first track alone. SetUp asserts that a run without iTunesStats does not end with
// this count, so finding it proves a merge.
constexpr std::uint32_t kPlays = 4;

enum class Writer { WriteMusic, DeleteMusic, AddTrack, DeleteTrack, CreatePlaylist };

struct Scenario {
  const char* name;
  Writer writer;
  // Written as the device's SysInfo. It has to name a model that takes the iTunesSD form in
  // format, since IsAfter rejects an iTunesSD of the other form.
  const char* sysInfo;
  SdFormat format;
  bool oldFiles;  // an iTunesSD, iTunesStats and iTunesShuffle before the call
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw bytes
// of the struct.
void PrintTo(const Scenario& scenario, std::ostream* out) {
  *out << scenario.name;
}

// An empty member means that no such file was found, which is a valid state for the iTunesSD of a
// scenario without old files.
struct Pair {
  std::optional<ByteVector> database;
  std::optional<ByteVector> itunesSd;
};

// SetUp runs the writer once without a fault and keeps the trace of its platform calls. Each test
// then repeats the run once for every call in that trace, with the fault placed at that call, and
// judges the files left on the device.
class ShufflePowerCut : public DeviceTest, public ::testing::WithParamInterface<Scenario> {
 protected:
  void SetUp() override {
    DatabaseShape shape;
    shape.dataSetCount = 3;
    shape.tracks = SimpleTracks(3, kFirstId);
    shape.playlists = {{u"Some", {kFirstId + 2, kFirstId}}};
    before_ = BuildDatabase(shape).bytes;
    env.MakeDevice(root);
    for (auto& track : shape.tracks) media_.push_back(PutMedia(*track.location, 700));
    MakeFolder(Join(root, u"iPod_Control\\Music\\F23"));
    MakeFolder(Join(root, u"iPod_Control\\Device"));
    ASSERT_TRUE(WriteText(Join(root, u"iPod_Control\\Device\\SysInfo"), GetParam().sysInfo));
    if (GetParam().oldFiles) {
      // Stays empty without old files. Reset, IsBefore and the tests all take that emptiness as
      // the sign that the device began with no iTunesSD and no iTunesStats.
      sdBefore_ = *shuffle::WriteItunesSd(Content(before_), GetParam().format);
    }
    source_ = Join(sourceRoot_, u"song.mp3");
    ASSERT_TRUE(WriteBytes(source_, DataFile("cbr64-mono.mp3")));

    // No fault is injected here: the run must succeed, and its trace sets how many positions the
    // tests try. The assertions after it show that IsAfter and Merged recognise a finished write
    // before the tests rely on them.
    FaultPlatform counting(platform::Native());
    ASSERT_EQ(RunOver(counting), 0);
    trace_ = counting.Trace();
    const Pair after = AtStartUp();
    ASSERT_TRUE(IsAfter(after));
    ASSERT_EQ(Merged(*after.database), GetParam().oldFiles);
    ASSERT_FALSE(Exists(Itunes(u"iTunesShuffle")));
    if (GetParam().oldFiles) {
      ASSERT_FALSE(Exists(Itunes(u"iTunesStats")));
    }
  }

  std::u16string Itunes(std::u16string_view name) const {
    return Join(root, std::u16string(u"iPod_Control\\iTunes\\") + std::u16string(name));
  }

  // The image must parse, as the result is dereferenced unchecked; IsAfter therefore calls this
  // only once the checker has found the database consistent.
  static shuffle::SdContent Content(const ByteVector& image) {
    return shuffle::ContentOf(*itdb::model::ParseDatabase(image));
  }

  // Run before every writer call, since the run before may have left backups, a half-made
  // iTunesSD.new or a deleted media file. Call n then meets the database and shuffle files that
  // the trace was recorded with.
  void Reset() {
    ASSERT_TRUE(WriteBytes(DatabasePath(root), before_));
    RemoveFile(DatabasePath(root) + u".bak");
    for (const char16_t* name :
         {u"iTunesSD", u"iTunesSD.bak", u"iTunesSD.new", u"iTunesStats", u"iTunesShuffle"}) {
      RemoveFile(Itunes(name));
    }
    if (sdBefore_) {
      ASSERT_TRUE(WriteBytes(Itunes(u"iTunesSD"), *sdBefore_));
      // Stats of the first form are 18 bytes an entry, of the second 32.
      ByteVector stats;
      // An 8-byte header and three entries of eight 32-bit values, 104 bytes in all. Each entry
      // starts with its own size, 32, and has the plays as its third value.
      if (GetParam().format == SdFormat::Second) {
        AppendU32(stats, 3);
        AppendU32(stats, 0);
        for (const std::uint32_t plays : {kPlays, 0u, 0u}) {
          for (const std::uint32_t value : {32u, 0u, plays, 0u, 0u, 0u, 0u, 0u}) {
            AppendU32(stats, value);
          }
        }
      } else {
        // A 6-byte header and three 18-byte entries, 60 bytes in all. Each entry starts with its
        // size, and the plays are at its offset 12, so the first track's are at byte 18 of the
        // file.
        stats.resize(6 + 3 * 18);
        stats[0] = std::byte{3};
        for (int i = 0; i < 3; ++i) stats[6 + 18 * i] = std::byte{18};
        stats[6 + 12] = std::byte{kPlays};
      }
      ASSERT_TRUE(WriteBytes(Itunes(u"iTunesStats"), stats));
      ASSERT_TRUE(WriteBytes(Itunes(u"iTunesShuffle"), ByteVector(12, std::byte{1})));
    }
    for (const auto& path : media_) ASSERT_TRUE(WriteBytes(path, ByteVector(700, std::byte{0x55})));
  }

  // Reset comes before the fault platform is installed, so restoring the files neither counts as a
  // call nor meets the fault. Returns the export's own result, 0 for success.
  std::int32_t RunOver(FaultPlatform& faults) {
    Reset();
    const InstalledPlatform installed(faults);
    switch (GetParam().writer) {
      case Writer::WriteMusic: {
        TrackEntry entry{};
        return KvWriteMusicEx(Q(source_), Q(u"Song"), 1000, Q(root), &entry, nullptr, nullptr);
      }
      case Writer::DeleteMusic:
        return KvDeleteMusicEx(Q(root), kFirstId + 1, Q(media_[1]), nullptr);
      case Writer::AddTrack:
        return KvAddTrack(Q(source_), nullptr, Q(root), nullptr, nullptr, nullptr);
      case Writer::DeleteTrack:
        return KvDeleteTrack(Q(root), kFirstId + 1, nullptr);
      case Writer::CreatePlaylist: {
        const std::int32_t ids[] = {kFirstId + 1};
        std::uint64_t id = 0;
        return KvCreatePlaylist(Q(root), Q(u"New"), ids, 1, &id, nullptr);
      }
    }
    return -1;
  }

  Pair AtStartUp() const {
    Pair pair;
    const auto database = ReadBytes(DatabasePath(root));
    // The length is tested first because the field at offset 8 ends at byte 12. A file cut to 500
    // bytes whose header says 900 fails the last comparison, and the backup is taken instead.
    const bool whole = database && database->size() >= 12 && TagAt(*database, 0) == "mhbd" &&
                       U32At(*database, 8) == database->size();
    pair.database = whole ? database : ReadBytes(DatabasePath(root) + u".bak");
    const auto named = ReadBytes(Itunes(u"iTunesSD"));
    const auto backup = ReadBytes(Itunes(u"iTunesSD.bak"));
    // With a torn iTunesDB, an iTunesSD under its own name is ignored even if complete, as it may
    // belong to the new database. If there is no backup either, the result is empty, which
    // IsBefore accepts only when there were no old files.
    pair.itunesSd = whole ? (named ? named : backup) : backup;
    return pair;
  }

  // No fallback to the backups: after a single failing call the export itself must have left the
  // right files under their real names.
  Pair UnderTheirNames() const {
    return {ReadBytes(DatabasePath(root)), ReadBytes(Itunes(u"iTunesSD"))};
  }

  bool IsBefore(const Pair& pair) const {
    return pair.database == before_ && pair.itunesSd == sdBefore_;
  }

  // A consistent changed database, and the iTunesSD of its tracks (and, in the second form, its
  // lists).
  bool IsAfter(const Pair& pair) const {
    // Every writer here changes the database, so one with the old bytes cannot count as new.
    if (!pair.database || *pair.database == before_ || !pair.itunesSd) return false;
    const DatabaseCheck check = CheckDatabase(*pair.database);
    const auto read = shuffle::ReadItunesSd(*pair.itunesSd);
    if (!check.Consistent() || !read || read->format != GetParam().format) return false;
    const shuffle::SdContent content = Content(*pair.database);
    if (read->content.tracks.size() != content.tracks.size()) return false;
    for (std::size_t i = 0; i < content.tracks.size(); ++i) {
      if (read->content.tracks[i].path != content.tracks[i].path) return false;
    }
    // Tracks are compared by path and order in both forms, playlists only in the second.
    return GetParam().format == SdFormat::First || read->content.playlists == content.playlists;
  }

  // The database holds the plays of iTunesStats.
  static bool Merged(const ByteVector& image) {
    // Needs an image that parses and has at least one track.
    const auto model = itdb::model::ParseDatabase(image);
    return itdb::model::TrackList(*model)->children.front().U32(itdb::mhit::kPlayCount) == kPlays;
  }

  std::u16string sourceRoot_ = env.Mount('H', platform::DriveType::Fixed);
  std::u16string source_;
  std::vector<std::u16string> media_;
  ByteVector before_;
  std::optional<ByteVector> sdBefore_;
  // Call n of a run is entry n - 1.
  std::vector<std::string> trace_;
};

TEST_P(ShufflePowerCut, AtAnyCallTheDatabaseAndITunesSdAreBothOldOrBothNew) {
  for (std::size_t n = 1; n <= trace_.size(); ++n) {
    SCOPED_TRACE("cut from call " + std::to_string(n) + ": " + trace_[n - 1]);
    FaultPlatform faults(platform::Native());
    // The last value, true, makes the cut last from call n onward, so the export gets no chance to
    // tidy up. Its result is ignored, and only what a start-up would find counts.
    faults.Inject(Fault{std::nullopt, static_cast<int>(n), true});
    (void)RunOver(faults);
    const Pair found = AtStartUp();
    const bool after = IsAfter(found);
    ASSERT_TRUE(IsBefore(found) || after);
    if (sdBefore_ && !Exists(Itunes(u"iTunesStats"))) {
      EXPECT_TRUE(after && Merged(*found.database))
          << "the plays are gone without the database holding them";
    }
  }
}

TEST_P(ShufflePowerCut, OneFailingCallEndsWithBothNewOrBothAsTheyWere) {
  for (std::size_t n = 1; n <= trace_.size(); ++n) {
    const std::string& call = trace_[n - 1];
    SCOPED_TRACE("call " + std::to_string(n) + " fails: " + call);
    FaultPlatform faults(platform::Native());
    // Here only call n fails and later ones work, so the export can undo or finish its change and
    // its result must match the files.
    faults.Inject(Fault{std::nullopt, static_cast<int>(n), false});
    const std::int32_t result = RunOver(faults);
    const Pair found = UnderTheirNames();
    if (result != 0) {
      EXPECT_TRUE(IsBefore(found));
      EXPECT_EQ(Exists(Itunes(u"iTunesStats")), sdBefore_.has_value());
      continue;
    }
    // The plays are in the database exactly when iTunesStats is gone, unless its own deletion
    // failed after the database was in place.
    const bool deletingStats =
        call.rfind("DeleteFile", 0) == 0 && call.find("iTunesStats") != std::string::npos;
    // Exactly one of the two may hold: with both, the plays could be counted twice, and with
    // neither they would be lost.
    if (sdBefore_ && found.database && !deletingStats) {
      EXPECT_NE(Exists(Itunes(u"iTunesStats")), Merged(*found.database));
    }
    // A device whose SysInfo cannot be read, and that holds no iTunesSD yet, is not known for
    // a shuffle: its database is written alone.
    if (!sdBefore_ && call.find("SysInfo") != std::string::npos && !found.itunesSd) continue;
    EXPECT_TRUE(IsAfter(found));
  }
}

// Both forms appear with and without old files, so merging plays and creating a first iTunesSD are
// each tried in both.
const Scenario kScenarios[] = {
    {"KvWriteMusicEx_FirstForm", Writer::WriteMusic, "ModelNumStr: M9724\n", SdFormat::First,
     false},
    {"KvWriteMusicEx_SecondForm", Writer::WriteMusic, "ModelNumStr: xC584\n", SdFormat::Second,
     true},
    {"KvDeleteMusicEx_FirstForm", Writer::DeleteMusic, "ModelNumStr: xA546\n", SdFormat::First,
     true},
    {"KvDeleteMusicEx_SecondForm", Writer::DeleteMusic, "ModelNumStr: xC306\n", SdFormat::Second,
     false},
    {"KvAddTrack_FirstForm", Writer::AddTrack, "ModelNumStr: M9724\n", SdFormat::First, true},
    {"KvAddTrack_SecondForm", Writer::AddTrack, "ModelNumStr: xC584\n", SdFormat::Second, false},
    {"KvDeleteTrack_SecondForm", Writer::DeleteTrack, "ModelNumStr: xC584\n", SdFormat::Second,
     true},
    {"KvCreatePlaylist_SecondForm", Writer::CreatePlaylist, "ModelNumStr: xC306\n",
     SdFormat::Second, true},
};

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Writers, ShufflePowerCut, ::testing::ValuesIn(kScenarios),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace halyard::test
