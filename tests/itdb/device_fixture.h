// A removable drive E: holding a device, for the tests of the database code.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/db_builder.h"
#include "support/drive_env.h"
#include "support/log_capture.h"

namespace halyard::test {

class DeviceTest : public ::testing::Test {
 protected:
  // Makes the device with `database` as its iTunesDB.
  void Install(std::span<const std::byte> database) { env.MakeDevice(root, database); }
  void Install(const BuiltDatabase& database) { Install(database.bytes); }
  // The device's iTunesDB and iTunesDB.bak as they are now; empty when missing.
  std::vector<std::byte> Database() const {
    return ReadBytes(DatabasePath(root)).value_or(Empty());
  }
  std::vector<std::byte> Backup() const {
    return ReadBytes(DatabasePath(root) + u".bak").value_or(Empty());
  }
  bool HasDatabase() const { return Exists(DatabasePath(root)); }
  bool HasBackup() const { return Exists(DatabasePath(root) + u".bak"); }
  // Creates a media file of `size` bytes at a location as the database stores it.
  std::u16string PutMedia(std::u16string_view location, std::size_t size) {
    std::u16string path = root;
    std::u16string folder = root;
    for (std::size_t i = 1; i < location.size(); ++i) {
      const char16_t unit = location[i] == u':' ? u'\\' : location[i];
      path += unit;
      if (unit == u'\\') MakeFolder(path.substr(0, path.size() - 1));
    }
    EXPECT_TRUE(WriteBytes(path, std::vector<std::byte>(size, std::byte{0x55})));
    return path;
  }
  std::vector<std::u16string> Lines() const { return env.OwnLines(log); }

  static std::vector<std::byte> Empty() { return {}; }

  DriveEnv env;
  std::u16string root = env.Mount('E', platform::DriveType::Removable);
  LogCapture log;
};

}  // namespace halyard::test
