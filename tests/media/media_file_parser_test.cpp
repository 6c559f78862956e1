// Choosing the parser by extension, and the two exports that inspect a file.
#include "media/media_file_parser.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Qo_Halyard.h"
#include "media/codes.h"
#include "media/extension_code.h"
#include "media_test.h"
#include "support/log_capture.h"
#include "text/utf8.h"

namespace halyard::test::media {
namespace {

using halyard::ByteOrder;
using halyard::FourCc;
using halyard::media::ExtensionCodeOf;

// 20 frames of 128k MP3, 522 ms.
Bytes Mp3() {
  return Frames({{0xFFFB9000, 417}, {0xFFFB9200, 418}}, 10);
}
// A 3 s AAC movie.
Bytes M4a() {
  return Cat({Ftyp(), Box("moov", {Mvhd(1000, 3000), Trak(AudioTrack{})}), Mdat(48000)});
}

const QoChar* Qo(const std::u16string& text) {
  return reinterpret_cast<const QoChar*>(text.c_str());
}

TEST(ExtensionCodeOf, FourBytesAfterTheLastDotUpperCased) {
  const struct {
    const char16_t* path;
    std::optional<std::uint32_t> code;
  } rows[] = {
      {u"C:\\music\\song.mp3", FourCc("MP3 ", ByteOrder::LittleEndian)},
      {u"C:\\music\\Song.Mp3", FourCc("MP3 ", ByteOrder::LittleEndian)},
      {u"clip.m4v", FourCc("M4V ", ByteOrder::LittleEndian)},
      {u"a.b.c.m4a", FourCc("M4A ", ByteOrder::LittleEndian)},
      {u".mp4", FourCc("MP4 ", ByteOrder::LittleEndian)},
      {u"C:\\music\\song.mp3x", FourCc("MP3X", ByteOrder::LittleEndian)},
      {u"C:\\music\\song.mpeg", FourCc("MPEG", ByteOrder::LittleEndian)},
      {u"C:\\music\\clip.m4", 'M' | '4' << 8 | 0x20u << 24},
      {u"x.a", 'A' | 0x20u << 24},
      {u"C:\\my.folder\\song", FourCc("FOLD", ByteOrder::LittleEndian)},
      {u"C:\\music\\song", std::nullopt},
      {u"C:\\music\\song.", std::nullopt},
      {u"", std::nullopt},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(ExtensionCodeOf(row.path), row.code) << ToUtf8(row.path);
  }
}

class InspectTest : public MediaTest {
 protected:
  // A record that shows whether any byte was written.
  static MediaInfo Untouched() {
    MediaInfo record;
    std::memset(&record, 0xAB, sizeof record);
    return record;
  }
  static bool IsUntouched(const MediaInfo& record) {
    const MediaInfo pristine = Untouched();
    return std::memcmp(&record, &pristine, sizeof record) == 0;
  }

  LogCapture log;
};

TEST_F(InspectTest, FileTypeIsTheExtensionsCodeWhicheverParserReadIt) {
  const struct {
    const char16_t* name;
    Bytes bytes;
    std::uint32_t fileType;
    std::uint32_t durationMs;
  } rows[] = {
      {u"song.mp3", Mp3(), FourCc("MP3 ", ByteOrder::LittleEndian), 522},
      {u"Song.Mp3", Mp3(), FourCc("MP3 ", ByteOrder::LittleEndian), 522},
      {u"clip.m4a", M4a(), FourCc("M4A ", ByteOrder::LittleEndian), 3000},
      {u"clip.M4V", M4a(), FourCc("M4V ", ByteOrder::LittleEndian), 3000},
      {u"clip.mp4", M4a(), FourCc("MP4 ", ByteOrder::LittleEndian), 3000},
  };
  for (const auto& row : rows) {
    const auto path = Put(row.name, row.bytes);
    MediaInfo record = Untouched();
    ASSERT_EQ(KvGetFileInfo(Qo(path), &record), 1) << ToUtf8(row.name);
    EXPECT_EQ(record.fileType, row.fileType) << ToUtf8(row.name);
    EXPECT_EQ(record.durationMs, row.durationMs) << ToUtf8(row.name);
    EXPECT_EQ(record.fileSize, row.bytes.size()) << ToUtf8(row.name);
    EXPECT_EQ(record.reserved, 0u) << "all 96 bytes are written";
    EXPECT_EQ(record.gap76, 0u);
    EXPECT_EQ(record.gap92, 0u);
    EXPECT_EQ(KvGetFileDuration(Qo(path)), static_cast<std::int32_t>(row.durationMs));
    EXPECT_TRUE(RemoveFile(path)) << "closed after the call";
  }
  EXPECT_EQ(log.Text(), u"");
}

TEST_F(InspectTest, FailuresLeaveTheRecordUntouched) {
  const auto held = Put(u"held.mp3", Mp3());
  env.HoldOpenForWriting(held);
  const struct {
    std::u16string path;
    std::u16string log;
  } rows[] = {
      {Put(u"song.mp3x", Mp3()), u""},
      {Put(u"song.mpeg", Mp3()), u""},
      {Put(u"clip.m4", M4a()), u""},
      {root + u"missing.mp3", u""},
      {held, u""},  // the share mode admits readers only
      {Put(u"song", Mp3()), u"DecMgr::Unknown file name[" + root + u"song]."},
      {Put(u"song.", Mp3()), u"DecMgr::Unknown file name[" + root + u"song.]."},
      {Put(u"wav.mp3", Cat({Text("RIFF"), Zeros(40)})), u"Mp3 parse error[1]."},
      {Put(u"mp3.m4a", Mp3()), u"Mp4 parse error[1]."},
      {Put(u"empty.mp4", {}), u"Mp4 parse error[3]."},
  };
  ASSERT_TRUE(MakeFolder(root + u"my.folder"));
  const auto inFolder = Put(u"my.folder\\song", Mp3());
  for (const auto& row : rows) {
    log.Clear();
    MediaInfo record = Untouched();
    EXPECT_EQ(KvGetFileInfo(Qo(row.path), &record), 0) << ToUtf8(row.path);
    EXPECT_TRUE(IsUntouched(record)) << ToUtf8(row.path);
    EXPECT_EQ(log.Text(), row.log) << ToUtf8(row.path);
    EXPECT_EQ(KvGetFileDuration(Qo(row.path)), 0) << ToUtf8(row.path);
  }
  log.Clear();
  MediaInfo record = Untouched();
  EXPECT_EQ(KvGetFileInfo(Qo(inFolder), &record), 0);
  EXPECT_EQ(log.Text(), u"") << "the folder's dot gave the extension \"folder\\song\"";
}

TEST_F(InspectTest, DispatcherRecordAfterAFailedParseCarriesOnlyTheExtension) {
  const auto path = Put(u"junk.mp3", Text("junk"));
  halyard::media::MediaFileParser parser;
  EXPECT_EQ(parser.Parse(path.c_str()), 0);
  MediaInfo record = Untouched();
  EXPECT_EQ(parser.GetInfo(&record), 1);
  MediaInfo expected{};
  expected.fileType = FourCc("MP3 ", ByteOrder::LittleEndian);
  EXPECT_EQ(std::memcmp(&record, &expected, sizeof record), 0);
}

}  // namespace
}  // namespace halyard::test::media
