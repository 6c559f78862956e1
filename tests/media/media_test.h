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

namespace halyard::test::media {

// A file of tests/data, read as the suite's own input (not through the library's platform).
inline Bytes DataFile(std::string_view name) {
  std::string path = HALYARD_TEST_DATA;
#ifdef _WIN32
  // Under Wine the source tree is reached through the drive that maps the Unix root.
  if (!path.empty() && path[0] == '/') path = "Z:" + path;
#endif
  path += '/';
  path += name;
  std::ifstream in(path, std::ios::binary);
  Bytes bytes;
  if (!in) return bytes;
  std::vector<char> chars((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (char c : chars) bytes.push_back(std::byte(static_cast<unsigned char>(c)));
  return bytes;
}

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
