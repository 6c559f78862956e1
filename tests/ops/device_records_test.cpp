// Every writer on a device holding the Play Counts and On-The-Go files: the plays are in the
// database it writes and the lists are playlists of it, and the files are gone once it is in
// place. A Play Counts file that does not read, or has not one entry per track, is not merged,
// stays as it was, and is logged once.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "Qo_Halyard.h"
#include "itdb/database_model.h"
#include "itdb/device_fixture.h"
#include "itdb/layout.h"
#include "reliability/qo_text.h"
#include "support/db_checker.h"
#include "support/device_record_files.h"
#include "support/test_data.h"

namespace halyard::test {
namespace {

// Compared with whole log lines, so the trailing \r is part of the match; a change of wording in
// the logger must be made here too.
constexpr std::u16string_view kNotMerged =
    u"Play Counts not merged: the file does not read or has not one entry per track; left as it "
    u"is.\r";
// Not zero, so that a merge that adds to the count (5 + 2 = 7) can be told from one that replaces
// it (2).
constexpr std::uint32_t kPlaysBefore = 5;

// One test parameter. The name both selects the call in Write() and becomes the suffix of the
// test's name.
struct Writer {
  const char* name;
  std::int32_t succeeded;
  bool deletes;  // track 2
};

class DeviceRecordsTest : public DeviceTest, public ::testing::WithParamInterface<Writer> {
 protected:
  void SetUp() override {
    DatabaseShape shape;
    shape.tracks = SimpleTracks(3);
    shape.masterIndexes = {MasterIndex::Sort};
    // Takes number 1, so the lists made from the On-The-Go files must be named 2 and 3.
    shape.playlists = {{u"On-The-Go 1", {1}}};
    const BuiltDatabase built = BuildDatabase(shape);
    ByteVector bytes = built.bytes;
    // Patched into the built bytes before Install, so the device starts with a known count for
    // track 1.
    SetU32(bytes, built.at.tracks[0] + itdb::mhit::kPlayCount, kPlaysBefore);
    Install(bytes);
    for (const auto& track : shape.tracks) media_.push_back(PutMedia(*track.location, 100));
    source_ = Join(sourceRoot_, u"song.mp3");
    ASSERT_TRUE(WriteBytes(source_, DataFile("cbr64-mono.mp3")));
  }

  std::u16string File(std::u16string_view name) const {
    return Join(root, std::u16string(u"iPod_Control\\iTunes\\") + std::u16string(name));
  }

  // Runs the writer the parameter names and returns its raw result. The deletions and the update
  // all aim at track 2, which leaves track 1's count to be checked after any writer. A name
  // matched by no branch ends in KvDeleteTrack, so a new writer needs its own branch.
  std::int32_t Write() {
    const std::string name = GetParam().name;
    DeviceSpace space{};
    if (name == "KvWriteMusicEx") {
      TrackEntry entry{};
      return KvWriteMusicEx(Q(source_), Q(u"Song"), 1000, Q(root), &entry, nullptr, &space);
    }
    if (name == "KvDeleteMusicEx") return KvDeleteMusicEx(Q(root), 2, Q(media_[1]), &space);
    if (name == "KvAddTrack") {
      TrackDetails added{};
      added.structSize = sizeof added;
      return KvAddTrack(Q(source_), nullptr, Q(root), &added, nullptr, &space);
    }
    if (name == "KvUpdateTrack") {
      return KvUpdateTrack(Q(root), 2, nullptr, QO_FIELD_RATING, 60, nullptr, &space);
    }
    return KvDeleteTrack(Q(root), 2, &space);
  }

  // The play count of track 1 in the database on the device.
  std::uint32_t PlaysOfTrack1() const {
    const auto database = itdb::model::ParseDatabase(Database());
    EXPECT_TRUE(database);
    // EXPECT_TRUE does not leave the function, so this keeps a failed parse from being
    // dereferenced; 0 matches neither expected count.
    if (!database) return 0;
    return itdb::model::TrackList(*database)
        ->children.front()
        .U32(itdb::mhit::kPlayCount)
        .value_or(0);
  }

  std::size_t NotMergedLines() const {
    const auto lines = Lines();
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), kNotMerged));
  }

  std::u16string sourceRoot_ = env.Mount('H', platform::DriveType::Fixed);
  std::u16string source_;
  std::vector<std::u16string> media_;
};

// The lists hold track positions counted from zero: {2, 0, 7} becomes tracks 3 and 1, and 7 is
// dropped because there are only three tracks; {1} becomes track 2.
TEST_P(DeviceRecordsTest, MergesPlaysAndListsThenDeletesTheFiles) {
  ASSERT_TRUE(WriteBytes(File(u"Play Counts"),
                         PlayCountsFile(0x1C, {{2, 0xCAFE0000u}, {1}, {0, 0, 0, 0, 0, 1}})));
  ASSERT_TRUE(WriteBytes(File(u"OTGPlaylistInfo"), OnTheGoFile({2, 0, 7})));
  ASSERT_TRUE(WriteBytes(File(u"OTGPlaylistInfo_1"), OnTheGoFile({1}, 0)));

  ASSERT_EQ(Write(), GetParam().succeeded);
  EXPECT_EQ(PlaysOfTrack1(), kPlaysBefore + 2);
  const DatabaseCheck check = CheckDatabase(Database());
  ASSERT_TRUE(check.Consistent()) << check.Report();
  // Two playlists were there before, the master and On-The-Go 1, so the new ones are at indexes 2
  // and 3.
  ASSERT_EQ(check.playlists.size(), 4u);
  EXPECT_EQ(check.playlists[2].name, u"On-The-Go 2");
  EXPECT_EQ(check.playlists[2].items, (std::vector<std::int32_t>{3, 1}));
  EXPECT_EQ(check.playlists[3].name, u"On-The-Go 3");
  // The deletion takes its track out of the new list too.
  EXPECT_EQ(check.playlists[3].items,
            GetParam().deletes ? std::vector<std::int32_t>{} : std::vector<std::int32_t>{2});
  EXPECT_FALSE(Exists(File(u"Play Counts")));
  EXPECT_FALSE(Exists(File(u"OTGPlaylistInfo")));
  EXPECT_FALSE(Exists(File(u"OTGPlaylistInfo_1")));
  EXPECT_EQ(NotMergedLines(), 0u);
}

TEST_P(DeviceRecordsTest, APlayCountsFileThatDoesNotFitIsKeptUnmergedAndLogged) {
  // Three entries for three tracks; the last two cases spoil this fitting file, the garbled one
  // keeping its length so that size alone does not give it away.
  const ByteVector good = PlayCountsFile(0x10, {{1}, {1}, {1}});
  const std::vector<std::pair<const char*, ByteVector>> cases = {
      {"two entries for three tracks", PlayCountsFile(0x10, {{1}, {1}})},
      {"four entries", PlayCountsFile(0x10, {{1}, {1}, {1}, {1}})},
      {"cut short", ByteVector(good.begin(), good.begin() + 0x50)},
      {"garbled", ByteVector(good.size(), std::byte{0xA5})},
  };
  // Each round writes this database back, since the writer of the round before has changed it.
  const ByteVector before = Database();
  for (const auto& [name, file] : cases) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(WriteBytes(DatabasePath(root), before));
    ASSERT_TRUE(WriteBytes(File(u"Play Counts"), file));
    // Without this, lines from earlier rounds would add to the count of one expected below.
    log.Clear();
    ASSERT_EQ(Write(), GetParam().succeeded);
    EXPECT_EQ(PlaysOfTrack1(), kPlaysBefore);
    EXPECT_EQ(ReadBytes(File(u"Play Counts")), file);
    EXPECT_EQ(NotMergedLines(), 1u);
    // A deleting writer has removed track 2's file, so the files are put back for the next round.
    for (const auto& path : media_) ASSERT_TRUE(WriteBytes(path, ByteVector(100)));
  }
}

const Writer kWriters[] = {
    {"KvWriteMusicEx", QO_WRITE_OK, false}, {"KvDeleteMusicEx", QO_DELETE_OK, true},
    {"KvAddTrack", QO_RESULT_OK, false},    {"KvDeleteTrack", QO_RESULT_OK, true},
    {"KvUpdateTrack", QO_RESULT_OK, false},
};

// The generator gives each test its writer's name, so names must be unique and hold only
// characters GoogleTest accepts in a test name.
INSTANTIATE_TEST_SUITE_P(Writers, DeviceRecordsTest, ::testing::ValuesIn(kWriters),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace halyard::test
