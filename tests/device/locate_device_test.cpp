#include <gtest/gtest.h>

#include "device/device.h"
#include "support/drive_env.h"
#include "support/log_capture.h"

namespace halyard {
namespace {

using platform::DriveType;

enum class Holds { Nothing, Folder, File };

struct DriveSetup {
  char letter;
  DriveType type;
  Holds holds;
};

struct LocateCase {
  const char* name;
  std::vector<DriveSetup> drives;
  std::u16string expectedRoot;  // empty: no device
  std::vector<std::u16string> expectedLines;
};

void Prepare(test::DriveEnv& env, const DriveSetup& drive) {
  const auto root = env.Mount(drive.letter, drive.type);
  if (drive.holds == Holds::Nothing) return;
  ASSERT_TRUE(test::MakeFolder(root + u"iPod_Control"));
  if (drive.holds == Holds::Folder) {
    ASSERT_TRUE(test::MakeFolder(root + u"iPod_Control\\iTunes"));
  } else {
    ASSERT_TRUE(test::WriteText(root + u"iPod_Control\\iTunes", "not a folder"));
  }
}

class LocateDeviceTest : public ::testing::TestWithParam<LocateCase> {};

TEST_P(LocateDeviceTest, FindsTheFirstRemovableDriveHoldingTheFolder) {
  const auto& c = GetParam();
  for (const auto& d : c.drives) {
    if (!test::DriveEnv::Available(d.letter, d.type)) GTEST_SKIP() << "drive not available";
  }
  test::DriveEnv env;
  for (const auto& d : c.drives) Prepare(env, d);
  test::LogCapture log;
  DriveRoot root;
  ASSERT_TRUE(root.Assign(u"unchanged"));

  const bool found = device::LocateDevice(root);

  EXPECT_EQ(found, !c.expectedRoot.empty());
  EXPECT_EQ(root.view(), c.expectedRoot.empty() ? u"unchanged" : c.expectedRoot);
  EXPECT_EQ(env.OwnLines(log), c.expectedLines);
}

INSTANTIATE_TEST_SUITE_P(
    Drives, LocateDeviceTest,
    ::testing::Values(
        LocateCase{
            "FloppyAIsSkippedAfterItsSearchLine",
            {{'A', DriveType::Removable, Holds::Folder},
             {'B', DriveType::Removable, Holds::Folder}},
            u"B:\\",
            {u"Type of Disk: REMOVABLE Type: A:\\\r", u"Find 'iPod_Control' under the disk: A:\\\r",
             u"Type of Disk: REMOVABLE Type: B:\\\r", u"Find 'iPod_Control' under the disk: B:\\\r",
             u"Find out 'iPod_Control' under the disk: B:\\\r"}},
        LocateCase{
            "FixedAndCdRomDrivesAreNeverChosen",
            {{'E', DriveType::Removable, Holds::Nothing},
             {'H', DriveType::Fixed, Holds::Folder},
             {'I', DriveType::CdRom, Holds::Folder}},
            u"",
            {u"Type of Disk: REMOVABLE Type: E:\\\r", u"Find 'iPod_Control' under the disk: E:\\\r",
             u"Type of Disk: FIXED Type: H:\\\r", u"Type of Disk: CDROM Type: I:\\\r"}},
        LocateCase{"NetworkDriveIsNeitherLoggedNorChosen",
                   {{'J', DriveType::Remote, Holds::Folder}},
                   u"",
                   {}},
        LocateCase{
            "EarlierDeviceWinsAndLaterDrivesAreNotTyped",
            {{'E', DriveType::Removable, Holds::Folder},
             {'G', DriveType::Removable, Holds::Folder}},
            u"E:\\",
            {u"Type of Disk: REMOVABLE Type: E:\\\r", u"Find 'iPod_Control' under the disk: E:\\\r",
             u"Find out 'iPod_Control' under the disk: E:\\\r"}},
        LocateCase{
            "PlainFileNamedLikeTheFolderIsPassedOver",
            {{'E', DriveType::Removable, Holds::File}, {'G', DriveType::Removable, Holds::Folder}},
            u"G:\\",
            {u"Type of Disk: REMOVABLE Type: E:\\\r", u"Find 'iPod_Control' under the disk: E:\\\r",
             u"Type of Disk: REMOVABLE Type: G:\\\r", u"Find 'iPod_Control' under the disk: G:\\\r",
             u"Find out 'iPod_Control' under the disk: G:\\\r"}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace halyard
