#include <gtest/gtest.h>

#include "platform/file.h"
#include "support/drive_env.h"
#include "support/fault_platform.h"
#include "support/installed_platform.h"

namespace halyard {
namespace {

using platform::Fault;
using platform::Operation;

class FaultPlatformTest : public ::testing::Test {
 protected:
  test::DriveEnv env;
  std::u16string root = env.Mount('E', platform::DriveType::Removable);
  platform::FaultPlatform faults{platform::Native()};
  test::InstalledPlatform installed{faults};
};

bool OpenForReading(const std::u16string& path) {
  File file;
  return file.Open(path.c_str());
}

TEST_F(FaultPlatformTest, FailsTheNthCallOnceOrFromThenOn) {
  const auto path = root + u"f";
  ASSERT_TRUE(test::WriteText(path, "x"));
  faults.Inject(Fault{Operation::OpenFile, 2, false});
  EXPECT_TRUE(OpenForReading(path));
  EXPECT_FALSE(OpenForReading(path));
  EXPECT_TRUE(OpenForReading(path)) << "a transient fault fires once";

  faults.ClearFaults();
  faults.Inject(Fault{Operation::OpenFile, 1, true});
  EXPECT_FALSE(OpenForReading(path));
  EXPECT_FALSE(OpenForReading(path));
  EXPECT_EQ(faults.Calls(Operation::OpenFile), 5);
  EXPECT_EQ(faults.FaultsFired(), 3);
}

TEST_F(FaultPlatformTest, PathPatternLimitsTheFaultToMatchingFilesAndTheirHandles) {
  ASSERT_TRUE(test::WriteText(root + u"iTunesDB", "db"));
  ASSERT_TRUE(test::WriteText(root + u"song.mp3", "mp3"));
  faults.Inject(Fault{Operation::ReadFile, 1, true, u"itunesdb"});
  File song, db;
  ASSERT_TRUE(song.Open((root + u"song.mp3").c_str()));
  ASSERT_TRUE(db.Open((root + u"iTunesDB").c_str()));
  char buffer[4] = {};
  EXPECT_EQ(song.Read(buffer, 4), 3u);
  EXPECT_EQ(db.Read(buffer, 4), 0u);
}

TEST_F(FaultPlatformTest, AnyOperationCountsForAFaultWithoutOne) {
  ASSERT_TRUE(test::WriteText(root + u"f", "x"));
  faults.Inject(Fault{std::nullopt, 3, false});
  File file;
  ASSERT_TRUE(file.Open((root + u"f").c_str()));          // call 1
  EXPECT_NE(file.Size(), 0xFFFFFFFFu);                    // call 2
  EXPECT_EQ(file.Size(), 0xFFFFFFFFu) << "call 3 fails";  // call 3
}

TEST_F(FaultPlatformTest, ShortWritesAreCompletedByFileWriteUnlessNothingMoves) {
  const auto path = root + u"out";
  {
    faults.Inject(Fault{Operation::WriteFile, 1, false, u"", Fault::Kind::ShortWrite});
    File file;
    file.SetWriteMode(FileMode::Write);
    ASSERT_TRUE(file.Open(path.c_str()));
    EXPECT_TRUE(file.Write("0123456789", 10)) << "the rest goes in a second write";
  }
  EXPECT_EQ(test::ReadBytes(path), test::Bytes("0123456789"));
  {
    faults.ClearFaults();
    faults.Inject(Fault{Operation::WriteFile, 1, true, u"", Fault::Kind::ShortWrite});
    File file;
    file.SetWriteMode(FileMode::Write);
    ASSERT_TRUE(file.Open(path.c_str()));
    EXPECT_FALSE(file.Write("0123456789", 10)) << "halving until nothing is written";
  }
}

TEST_F(FaultPlatformTest, VolumeFiguresCanBeSetOrMadeToFail) {
  platform::VolumeSpace space;
  faults.OverrideVolume({1000, 2000});
  ASSERT_TRUE(faults.GetDiskFreeSpace(root.c_str(), &space));
  EXPECT_EQ(space.availableBytes, 1000u);
  EXPECT_EQ(space.totalBytes, 2000u);
  faults.FailVolumeQuery();
  EXPECT_FALSE(faults.GetDiskFreeSpace(root.c_str(), &space));
}

}  // namespace
}  // namespace halyard
