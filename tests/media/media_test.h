// The fixture of the media tests: a removable drive E: to write files to, and the files of
// tests/data.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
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

// Compares two records whole: each field that differs is named with both values, then every
// byte (the reserved ones too) is compared.
inline void ExpectSameRecord(const MediaInfo& actual, const MediaInfo& expected,
                             const std::string& name) {
  EXPECT_EQ(actual.fileType, expected.fileType) << name;
  EXPECT_EQ(actual.fileSize, expected.fileSize) << name;
  EXPECT_EQ(actual.durationMs, expected.durationMs) << name;
  EXPECT_EQ(actual.totalBitRate, expected.totalBitRate) << name;
  EXPECT_EQ(actual.hasAudio, expected.hasAudio) << name;
  EXPECT_EQ(actual.hasVideo, expected.hasVideo) << name;
  EXPECT_EQ(actual.sampleRate, expected.sampleRate) << name;
  EXPECT_EQ(actual.channels, expected.channels) << name;
  EXPECT_EQ(actual.audioCodec, expected.audioCodec) << name;
  EXPECT_EQ(actual.isVbr, expected.isVbr) << name;
  EXPECT_EQ(actual.audioBitRate, expected.audioBitRate) << name;
  EXPECT_EQ(actual.maxBitRate, expected.maxBitRate) << name;
  EXPECT_EQ(actual.audioDuration, expected.audioDuration) << name;
  EXPECT_EQ(actual.width, expected.width) << name;
  EXPECT_EQ(actual.height, expected.height) << name;
  EXPECT_EQ(actual.videoCodec, expected.videoCodec) << name;
  EXPECT_EQ(actual.videoBitRate, expected.videoBitRate) << name;
  EXPECT_EQ(actual.videoFrameCount, expected.videoFrameCount) << name;
  EXPECT_DOUBLE_EQ(actual.frameRate, expected.frameRate) << name;
  EXPECT_EQ(actual.videoDuration, expected.videoDuration) << name;
  EXPECT_EQ(std::memcmp(&actual, &expected, sizeof actual), 0) << name << ": every byte";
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
