// Every platform call of an add, made to fail in turn: afterwards the device holds either what
// it held before (the database byte for byte, no copy in F23) or the track fully added (its
// copy, a database that lists it, the old database as the backup when there is one). Never a
// missing database, or one that does not list a copy this call left in F23.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "add_fixture.h"

namespace halyard {
namespace {

using platform::Fault;
using platform::Operation;
using test::ByteVector;
using test::Tree;

constexpr std::size_t kMiB = 1024 * 1024;

struct Device {
  const char* what;
  bool foldersMade;  // iPod_Control\Music\F23 exists, holding track 2's AAAA.mp3
  bool driveGiven;   // or found by the drive scan
  std::size_t sourceSize;
};

class AddFaultSweep : public ::testing::TestWithParam<Device> {
 protected:
  // A fresh device as the variant describes it.
  static void Arrange(test::AddFixture& t, const Device& device) {
    test::DatabaseShape shape;
    shape.tracks = test::SimpleTracks(2);
    if (device.foldersMade) shape.tracks[1].location = u":iPod_Control:Music:F23:AAAA.mp3";
    t.MakeDevice(test::BuildDatabase(shape).bytes);
    if (device.foldersMade) {
      t.MakeMusicFolders();
      test::WriteBytes(t.copies + u"AAAA.mp3", test::Pattern(1001));
    }
    t.Source(u"song.mp3", device.sourceSize);
    // A file size that cannot be taken reads as 4 GiB: the volume is large enough for it.
    t.faults.OverrideVolume({std::uint64_t{8} << 30, std::uint64_t{16} << 30});
  }

  static std::int32_t Run(test::AddFixture& t, const Device& device, TrackEntry& entry) {
    return t.Add(t.media + u"song.mp3", u"Song", &entry,
                 device.driveGiven ? t.root.c_str() : nullptr);
  }
};

std::optional<Operation> OperationOf(const std::string& line) {
  const std::string name = line.substr(0, line.find(' '));
  for (std::size_t i = 0; i < platform::kOperationCount; ++i) {
    const auto operation = static_cast<Operation>(i);
    if (name == platform::OperationName(operation)) return operation;
  }
  return std::nullopt;
}

// The files and folders of `tree` other than the database and its backup.
Tree WithoutDatabase(Tree tree, const std::u16string& root) {
  tree.erase(test::DatabasePath(root));
  tree.erase(test::DatabasePath(root) + u".bak");
  return tree;
}

void ExpectIntactOrAdded(const test::AddFixture& t, const Device& device, const Tree& before,
                         std::int32_t result, const TrackEntry& entry) {
  const std::u16string databasePath = test::DatabasePath(t.root);
  const ByteVector oldDatabase = *before.at(databasePath);
  Tree after = test::Snapshot(t.root);
  ASSERT_TRUE(after.count(databasePath) && after.at(databasePath)) << "the database is missing";
  const ByteVector database = *after.at(databasePath);

  // Copies this call left in F23.
  std::vector<std::u16string> copies;
  for (const auto& [path, bytes] : after) {
    if (bytes && path.rfind(t.copies, 0) == 0 && !before.count(path)) copies.push_back(path);
  }

  Tree expected = WithoutDatabase(before, t.root);
  Tree found = WithoutDatabase(after, t.root);
  if (result == 0) {
    ASSERT_EQ(copies.size(), 1u) << test::Describe(after);
    EXPECT_EQ(after.at(copies[0]), test::Pattern(device.sourceSize));
    const std::u16string name = copies[0].substr(t.copies.size());
    const auto check = test::CheckDatabase(database);
    EXPECT_TRUE(check.Consistent()) << check.Report();
    ASSERT_EQ(check.TrackIds(), (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(check.tracks[2].location, u":iPod_Control:Music:F23:" + name);
    EXPECT_EQ(entry.trackId, 3);
    const auto backup = after.find(databasePath + u".bak");
    if (backup != after.end()) {
      EXPECT_EQ(backup->second, oldDatabase);
    }
    found.erase(copies[0]);
    found.erase(t.music);
    found.erase(t.copies);
    expected.erase(t.music);
    expected.erase(t.copies);
  } else {
    EXPECT_TRUE(copies.empty()) << test::Describe(after);
    EXPECT_EQ(database, oldDatabase) << "a failed add leaves the database as it was";
    // The music folders may have been made.
    if (!before.count(t.music)) found.erase(t.music);
    if (!before.count(t.copies)) found.erase(t.copies);
  }
  EXPECT_TRUE(found == expected) << "other files changed:\n" << test::Describe(found);
}

TEST_P(AddFaultSweep, DeviceIsIntactOrTheTrackFullyAdded) {
  const Device& device = GetParam();
  std::vector<std::string> reference;
  {
    test::AddFixture t;
    Arrange(t, device);
    TrackEntry entry{};
    ASSERT_EQ(Run(t, device, entry), 0);
    reference = t.faults.Trace();
  }
  ASSERT_FALSE(reference.empty());

  std::vector<int> seen(platform::kOperationCount, 0);
  int runs = 0;
  for (const auto& line : reference) {
    const auto operation = OperationOf(line);
    ASSERT_TRUE(operation.has_value()) << line;
    const int nth = ++seen[static_cast<std::size_t>(*operation)];
    std::vector<Fault> faults = {Fault{*operation, nth, false}, Fault{*operation, nth, true}};
    if (*operation == Operation::WriteFile) {
      faults.push_back(Fault{*operation, nth, false, {}, Fault::Kind::ShortWrite});
    }
    for (const auto& fault : faults) {
      SCOPED_TRACE((fault.persistent ? "persistent " : "once ") + line + " #" +
                   std::to_string(nth) +
                   (fault.kind == Fault::Kind::ShortWrite ? " (short write)" : ""));
      test::AddFixture t;
      Arrange(t, device);
      const Tree before = test::Snapshot(t.root);
      t.faults.Inject(fault);
      TrackEntry entry{};
      const std::int32_t result = Run(t, device, entry);
      EXPECT_GT(t.faults.FaultsFired(), 0);
      ExpectIntactOrAdded(t, device, before, result, entry);
      ++runs;
      if (HasFailure()) return;  // the first broken case tells the story
    }
  }
  EXPECT_GT(runs, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, AddFaultSweep,
    ::testing::Values(Device{"FoldersMadeDriveGiven", true, true, 2 * kMiB + 1000},
                      Device{"FoldersMissingDriveGiven", false, true, 3000},
                      Device{"FoldersMadeDriveFound", true, false, 3000}),
    [](const ::testing::TestParamInfo<Device>& param) { return std::string(param.param.what); });

}  // namespace
}  // namespace halyard
