// The fixture of the media tests: a removable drive E: to write files to, and the files of
// tests/data.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Qo_Halyard.h"
#include "media_bytes.h"
#include "support/drive_env.h"
#include "support/log_capture.h"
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

// Runs a format parser over files written to E:\, keeping its status and the log of the test.
template <typename Parser>
class FormatParserTest : public MediaTest {
 protected:
  // Parses `bytes` as E:\<name>; the record when the parse succeeded. Parse and GetInfo must
  // agree on the outcome.
  std::optional<MediaInfo> ParseAs(std::u16string_view name, const Bytes& bytes) {
    const auto path = Put(name, bytes);
    Parser parser;
    const std::int32_t result = parser.Parse(path.c_str());
    status = parser.GetStatus();
    MediaInfo info{};
    if (parser.GetInfo(&info) == 0) {
      EXPECT_EQ(result, 0);
      return std::nullopt;
    }
    EXPECT_EQ(result, 1);
    return info;
  }

  LogCapture log;
  std::int32_t status = -1;
};

}  // namespace halyard::test::media
