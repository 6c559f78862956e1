// Power cuts and single failing calls in a rewrite that merges the device's Play Counts and
// On-The-Go files, for each writer. Whatever the step, the device holds the database from before
// or the merged one from after; a file the device recorded is gone only once a database holding
// what it recorded is in place, so that no play is counted twice or lost by the rewrite.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Qo_Halyard.h"
#include "itdb/database_model.h"
#include "itdb/device_fixture.h"
#include "itdb/layout.h"
#include "reliability/qo_text.h"
#include "support/db_checker.h"
#include "support/device_record_files.h"
#include "support/fault_platform.h"
#include "support/installed_platform.h"
#include "support/test_data.h"

namespace halyard::test {
namespace {

using platform::Fault;
using platform::FaultPlatform;

constexpr std::int32_t kDeletedId = 6;
constexpr std::uint32_t kPlays = 3;

struct Scenario {
  const char* name;
  bool add;
  bool firstSeven;
};

void PrintTo(const Scenario& scenario, std::ostream* out) {
  *out << scenario.name;
}

// What a database on the device holds: the writer's change, and what it took of the files.
struct State {
  bool changed = false;
  bool playsMerged = false;
  bool listMerged = false;
};

class MergingPowerCut : public DeviceTest, public ::testing::WithParamInterface<Scenario> {
 protected:
  void SetUp() override {
    DatabaseShape shape;
    shape.tracks = SimpleTracks(3, 5);
    shape.masterIndexes = {MasterIndex::Sort};
    before_ = BuildDatabase(shape).bytes;
    env.MakeDevice(root);
    for (auto& track : shape.tracks) media_.push_back(PutMedia(*track.location, 700));
    MakeFolder(Join(root, u"iPod_Control\\Music\\F23"));
    source_ = Join(sourceRoot_, u"song.mp3");
    ASSERT_TRUE(WriteBytes(source_, DataFile("cbr64-mono.mp3")));

    FaultPlatform counting(platform::Native());
    ASSERT_EQ(RunOver(counting), 0);
    trace_ = counting.Trace();
    const auto after = ReadBytes(DatabasePath(root));
    ASSERT_TRUE(after);
    const auto state = Of(*after);
    ASSERT_TRUE(state && state->changed && state->playsMerged && state->listMerged);
    ASSERT_FALSE(Exists(PlayCounts()));
  }

  std::u16string PlayCounts() const { return Join(root, u"iPod_Control\\iTunes\\Play Counts"); }
  std::u16string OnTheGo() const { return Join(root, u"iPod_Control\\iTunes\\OTGPlaylistInfo"); }

  void Reset() {
    ASSERT_TRUE(WriteBytes(DatabasePath(root), before_));
    RemoveFile(DatabasePath(root) + u".bak");
    ASSERT_TRUE(WriteBytes(PlayCounts(), PlayCountsFile(0x1C, {{kPlays, 0xCAFE0000u}, {}, {}})));
    ASSERT_TRUE(WriteBytes(OnTheGo(), OnTheGoFile({2, 0})));
    for (const auto& path : media_) ASSERT_TRUE(WriteBytes(path, ByteVector(700, std::byte{0x55})));
  }

  std::int32_t RunOver(FaultPlatform& faults) {
    Reset();
    const InstalledPlatform installed(faults);
    DeviceSpace space{};
    const Scenario& s = GetParam();
    if (s.add && s.firstSeven) {
      TrackEntry entry{};
      return KvWriteMusicEx(Q(source_), Q(u"Song"), 1000, Q(root), &entry, nullptr, &space);
    }
    if (s.add) {
      TrackDetails added{};
      added.structSize = sizeof added;
      return KvAddTrack(Q(source_), nullptr, Q(root), &added, nullptr, &space);
    }
    if (s.firstSeven) return KvDeleteMusicEx(Q(root), kDeletedId, Q(media_[1]), &space);
    return KvDeleteTrack(Q(root), kDeletedId, &space);
  }

  // None for a database that is neither the one from before nor a consistent one after.
  std::optional<State> Of(const ByteVector& image) const {
    if (image == before_) return State{};
    const DatabaseCheck check = CheckDatabase(image);
    const auto model = itdb::model::ParseDatabase(image);
    if (!check.Consistent() || !model) return std::nullopt;
    State state;
    const auto ids = check.TrackIds();
    state.changed = GetParam().add ? ids.size() == 4
                                   : std::find(ids.begin(), ids.end(), kDeletedId) == ids.end();
    const auto plays = itdb::model::TrackList(*model)->children.front().U32(itdb::mhit::kPlayCount);
    state.playsMerged = plays == kPlays;
    for (const CheckedPlaylist& playlist : check.playlists) {
      if (playlist.name == u"On-The-Go 1") {
        state.listMerged = playlist.items == std::vector<std::int32_t>{7, 5};
      }
    }
    if (!state.changed) return std::nullopt;
    return state;
  }

  // The README's start-up rule: iTunesDB when whole, otherwise iTunesDB.bak.
  std::optional<ByteVector> AtStartUp() const {
    const auto database = ReadBytes(DatabasePath(root));
    if (database && database->size() >= 12 && TagAt(*database, 0) == "mhbd" &&
        U32At(*database, 8) == database->size()) {
      return database;
    }
    return ReadBytes(DatabasePath(root) + u".bak");
  }

  std::u16string sourceRoot_ = env.Mount('H', platform::DriveType::Fixed);
  std::u16string source_;
  std::vector<std::u16string> media_;
  ByteVector before_;
  std::vector<std::string> trace_;
};

TEST_P(MergingPowerCut, AtAnyCallTheFilesGoOnlyWithTheMergedDatabase) {
  for (std::size_t n = 1; n <= trace_.size(); ++n) {
    SCOPED_TRACE("cut from call " + std::to_string(n) + ": " + trace_[n - 1]);
    FaultPlatform faults(platform::Native());
    faults.Inject(Fault{std::nullopt, static_cast<int>(n), true});
    (void)RunOver(faults);
    const auto found = AtStartUp();
    ASSERT_TRUE(found) << "no database";
    const auto state = Of(*found);
    ASSERT_TRUE(state) << "a database from neither before nor after";
    // The database from before, or the one after with both files merged.
    EXPECT_EQ(state->playsMerged, state->changed);
    EXPECT_EQ(state->listMerged, state->changed);
    if (!Exists(PlayCounts())) {
      EXPECT_TRUE(state->playsMerged);
    }
    if (!Exists(OnTheGo())) {
      EXPECT_TRUE(state->listMerged);
    }
  }
}

TEST_P(MergingPowerCut, OneFailingCallLeavesNoFileTakenTwiceOrLost) {
  for (std::size_t n = 1; n <= trace_.size(); ++n) {
    const std::string& call = trace_[n - 1];
    SCOPED_TRACE("call " + std::to_string(n) + " fails: " + call);
    FaultPlatform faults(platform::Native());
    faults.Inject(Fault{std::nullopt, static_cast<int>(n), false});
    const std::int32_t result = RunOver(faults);
    const auto database = ReadBytes(DatabasePath(root));
    ASSERT_TRUE(database) << "no iTunesDB";
    const auto state = Of(*database);
    ASSERT_TRUE(state) << "a database from neither before nor after";
    EXPECT_EQ(state->changed, result == 0);
    // A file still there was not merged, one gone was; the one exception is a file whose own
    // deletion failed after the merged database was in place (the next rewrite takes it again).
    const bool deleting = call.rfind("DeleteFile", 0) == 0;
    if (!(deleting && call.find("Play Counts") != std::string::npos)) {
      EXPECT_NE(Exists(PlayCounts()), state->playsMerged);
    }
    if (!(deleting && call.find("OTGPlaylistInfo") != std::string::npos)) {
      EXPECT_NE(Exists(OnTheGo()), state->listMerged);
    }
  }
}

const Scenario kScenarios[] = {
    {"KvWriteMusicEx", true, true},
    {"KvDeleteMusicEx", false, true},
    {"KvAddTrack", true, false},
    {"KvDeleteTrack", false, false},
};

INSTANTIATE_TEST_SUITE_P(Writers, MergingPowerCut, ::testing::ValuesIn(kScenarios),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace halyard::test
