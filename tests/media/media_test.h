// The fixture of the media tests: a removable drive E: to write files to, and the files of
// tests/data.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "media_bytes.h"
#include "support/drive_env.h"
#include "support/test_data.h"

namespace halyard::test::media {

using test::DataFile;

// Every media test works on a removable drive E: of its own.
class MediaTest : public ::testing::Test {
 protected:
  // Writes `bytes` to E:\<name> and returns the path.
  std::u16string Put(std::u16string_view name, const Bytes& bytes) {
    const std::u16string path = root + std::u16string(name);
    EXPECT_TRUE(WriteBytes(path, bytes));
    return path;
  }

  DriveEnv env;
  std::u16string root = env.Mount('E', platform::DriveType::Removable);
};

}  // namespace halyard::test::media
