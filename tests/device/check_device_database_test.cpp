#include <gtest/gtest.h>

#include "device/device.h"
#include "support/drive_env.h"
#include "support/log_capture.h"

namespace halyard {
namespace {

using platform::DriveType;

class CheckDeviceDatabaseTest : public ::testing::Test {
 protected:
  test::DriveEnv env;
  test::LogCapture log;
  DriveRoot root;
};

TEST_F(CheckDeviceDatabaseTest, LocatesTheDeviceWhenNoRootIsGiven) {
  const auto e = env.Mount('E', DriveType::Removable);
  env.MakeDevice(e, test::Bytes("mhbd"));
  log.Clear();
  EXPECT_EQ(device::CheckDeviceDatabase(nullptr, root), device::DeviceCheck::Ready);
  EXPECT_EQ(root.view(), u"E:\\");
  EXPECT_EQ(device::CheckDeviceDatabase(u"", root), device::DeviceCheck::Ready)
      << "empty is treated as null";
}

TEST_F(CheckDeviceDatabaseTest, NoDeviceLogsCantFind) {
  env.Mount('E', DriveType::Removable);
  log.Clear();
  EXPECT_EQ(device::CheckDeviceDatabase(nullptr, root), device::DeviceCheck::NoDevice);
  const auto lines = env.OwnLines(log);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), u"Delete file from iPod error: Can't find iPod.\r");
}

TEST_F(CheckDeviceDatabaseTest, DeviceWithoutDatabaseLogsTheFullPath) {
  const auto e = env.Mount('E', DriveType::Removable);
  env.MakeDevice(e);
  log.Clear();
  EXPECT_EQ(device::CheckDeviceDatabase(nullptr, root), device::DeviceCheck::NoDatabase);
  EXPECT_EQ(env.OwnLines(log).back(), u"open DB file failed: E:\\iPod_Control\\iTunes\\iTunesDB\r");
}

TEST_F(CheckDeviceDatabaseTest, GivenRootIsUsedWithoutScanningTheDrives) {
  const auto e = env.Mount('E', DriveType::Removable);
  env.MakeDevice(e, test::Bytes("mhbd"));
  const auto h = env.Mount('H', DriveType::Fixed);
  log.Clear();
  EXPECT_EQ(device::CheckDeviceDatabase(h.c_str(), root), device::DeviceCheck::NoDatabase);
  EXPECT_EQ(log.Text(), u"open DB file failed: H:\\iPod_Control\\iTunes\\iTunesDB\r")
      << "no drive is typed or searched";
}

TEST_F(CheckDeviceDatabaseTest, RootTooLongForItsBufferIsNoDevice) {
  const auto e = env.Mount('E', DriveType::Removable);
  env.MakeDevice(e, test::Bytes("mhbd"));
  log.Clear();
  // Ten units do not fit a root buffer of nine and a terminator; cutting would name another
  // folder, so the root is refused.
  EXPECT_EQ(device::CheckDeviceDatabase(u"E:\\aaaaaaa", root), device::DeviceCheck::NoDevice);
  EXPECT_EQ(log.Text(), u"Delete file from iPod error: Can't find iPod.\r");
  EXPECT_EQ(device::CheckDeviceDatabase(u"E:\\", root), device::DeviceCheck::Ready);
}

TEST_F(CheckDeviceDatabaseTest, DatabaseHeldOpenForWritingDoesNotOpen) {
  const auto e = env.Mount('E', DriveType::Removable);
  env.MakeDevice(e, test::Bytes("mhbd"));
  env.HoldOpenForWriting(test::DatabasePath(e));
  EXPECT_EQ(device::CheckDeviceDatabase(e.c_str(), root), device::DeviceCheck::NoDatabase);
}

}  // namespace
}  // namespace halyard
