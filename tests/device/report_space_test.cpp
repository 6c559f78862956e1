#include <gtest/gtest.h>

#include "device/device.h"
#include "support/drive_env.h"
#include "support/fault_platform.h"
#include "support/installed_platform.h"
#include "support/log_capture.h"

namespace halyard {
namespace {

struct SpaceCase {
  std::uint64_t available;
  std::uint64_t total;
  std::int32_t freeMb;
  std::int32_t totalMb;
};

class ReportSpaceTest : public ::testing::TestWithParam<SpaceCase> {};

TEST_P(ReportSpaceTest, ShiftsByteCountsToMebibytesAndLogsFreeFirst) {
  const auto& c = GetParam();
  test::DriveEnv env;
  const auto root = env.Mount('E', platform::DriveType::Removable);
  platform::FaultPlatform faults(platform::Native());
  faults.OverrideVolume({c.available, c.total});
  test::LogCapture log;
  DeviceSpace space{-7, -7};
  {
    const test::InstalledPlatform installed(faults);
    device::ReportSpace(&space, root.c_str());
  }

  EXPECT_EQ(space.freeMb, c.freeMb);
  EXPECT_EQ(space.totalMb, c.totalMb);
  const std::u16string expected = u"Get iPod FreeSpace and TotalSpace.\rFreeSpace is " +
                                  test::Utf16(std::to_string(c.freeMb)) + u" M;  TotalSpace is " +
                                  test::Utf16(std::to_string(c.totalMb)) + u" M;\r";
  EXPECT_EQ(log.Text(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Volumes, ReportSpaceTest,
    ::testing::Values(SpaceCase{1'048'575, 3'221'225'472, 0, 3072},
                      SpaceCase{1'048'576, 1'048'576, 1, 1},
                      // beyond 2^51 bytes the MiB count no longer fits: low 32 bits are kept
                      SpaceCase{(std::uint64_t{1} << 52) + (5u << 20), 0, 5, 0}));

TEST(ReportSpace, FailedVolumeQueryReportsZeros) {
  test::DriveEnv env;
  const auto root = env.Mount('E', platform::DriveType::Removable);
  platform::FaultPlatform faults(platform::Native());
  faults.FailVolumeQuery();
  DeviceSpace space{-7, -7};
  {
    const test::InstalledPlatform installed(faults);
    device::ReportSpace(&space, root.c_str());
  }
  EXPECT_EQ(space.freeMb, 0);
  EXPECT_EQ(space.totalMb, 0);
}

TEST(FileIsPresent, TrueForAnyEntryWhateverItsAttributes) {
  test::DriveEnv env;
  const auto root = env.Mount('E', platform::DriveType::Removable);
  ASSERT_TRUE(test::WriteText(root + u"file", "x"));
  ASSERT_TRUE(test::MakeFolder(root + u"folder"));
  EXPECT_TRUE(device::FileIsPresent((root + u"file").c_str()));
  EXPECT_TRUE(device::FileIsPresent((root + u"FOLDER").c_str()));
  EXPECT_FALSE(device::FileIsPresent((root + u"missing").c_str()));
  EXPECT_FALSE(device::FileIsPresent((root + u"missing\\file").c_str()));
}

}  // namespace
}  // namespace halyard
