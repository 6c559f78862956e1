// The MP3 frame walk over files built frame by frame. Frame lengths are given by hand: 417 and
// 418 bytes for MPEG 1 Layer III at 128 kbit/s and 44.1 kHz, unpadded and padded.
#include "media/mp3/mp3_parser.h"

#include <gtest/gtest.h>

#include "media/codes.h"
#include "media_test.h"
#include "support/log_capture.h"

namespace halyard::test::media {
namespace {

using halyard::media::Mp3Parser;

constexpr std::uint32_t k128 = 0xFFFB9000;        // 128k, 44.1k, stereo: 417 bytes
constexpr std::uint32_t k128Padded = 0xFFFB9200;  // 418 bytes
constexpr std::uint32_t k320 = 0xFFFBE000;        // 320k: 144 * 320000 / 44100 = 1044 bytes
constexpr std::uint32_t k64 = 0xFFFB5000;         // 64k: 208 bytes

// Ten unpadded and ten padded 128k frames: 10 * 417 * 8 / 128000 + 10 * 418 * 8 / 128000 s.
const Bytes kCbrFrames = Frames({{k128, 417}, {k128Padded, 418}}, 10);
constexpr std::uint32_t kCbrMs = 522;  // 521.875 rounded

class Mp3ParserTest : public FormatParserTest<Mp3Parser> {
 protected:
  std::optional<MediaInfo> Parse(const Bytes& bytes) { return ParseAs(u"t.mp3", bytes); }
};

TEST_F(Mp3ParserTest, ConstantBitRateFileFillsEveryAudioField) {
  const auto info = Parse(kCbrFrames);
  ASSERT_TRUE(info);
  EXPECT_EQ(status, 0);
  MediaInfo expected{};  // the file type is the dispatcher's to set; no video, no VBR fields
  expected.fileSize = 8350;
  expected.durationMs = kCbrMs;
  expected.audioDuration = kCbrMs;
  expected.hasAudio = 1;
  expected.audioCodec = halyard::media::kCodeMp3;
  expected.sampleRate = 44100;
  expected.channels = 2;
  expected.audioBitRate = 128000;
  ExpectSameRecord(*info, expected, "constant bit rate");
  EXPECT_EQ(log.Text(), u"");
}

// Whatever stands before the first frame or after the last, the walk counts the same frames.
TEST_F(Mp3ParserTest, TagsZerosAndTrailersAroundTheFramesDoNotChangeTheResult) {
  const struct {
    const char* what;
    Bytes bytes;
  } rows[] = {
      {"leading zeros", Cat({Zeros(1000), kCbrFrames})},
      {"ID3v2 tag", Cat({Id3v2(300), kCbrFrames})},
      {"ID3v2 tag whose size spans two synch-safe bytes", Cat({Id3v2(0x3FF), kCbrFrames})},
      {"ID3v2 size bytes with their top bits set",
       Cat({Text("ID3"), U8({3, 0, 0, 0x80, 0x80, 0x82, 0x2C}), Zeros(300), kCbrFrames})},
      {"ID3v2 tag, then zeros", Cat({Id3v2(20), Zeros(7), kCbrFrames})},
      {"ID3v1 tag at the end", Cat({kCbrFrames, Text("TAG"), Zeros(125)})},
      {"junk after the frames", Cat({kCbrFrames, Text("junk that is not a frame")})},
      {"a header cut to its two sync bytes", Cat({kCbrFrames, U8({0xFF, 0xFB})})},
      {"a free-format frame ends the walk unchanged",
       Cat({kCbrFrames, Frames({{0xFFFB0000, 417}, {k320, 1044}})})},
  };
  for (const auto& row : rows) {
    const auto info = Parse(row.bytes);
    ASSERT_TRUE(info) << row.what;
    EXPECT_EQ(info->durationMs, kCbrMs) << row.what;
    EXPECT_EQ(info->isVbr, 0u) << row.what;
    EXPECT_EQ(info->audioBitRate, 128000u) << row.what;
    EXPECT_EQ(info->maxBitRate, 0u) << row.what;
    EXPECT_EQ(info->fileSize, row.bytes.size()) << row.what;
  }
  EXPECT_EQ(log.Text(), u"");
}

TEST_F(Mp3ParserTest, VariableBitRateReportsPeakAndAverage) {
  // 417 * 8 / 128000 + 1044 * 8 / 320000 + 208 * 8 / 64000 = 0.0781625 s;
  // (417 + 1044 + 208) * 8 bits over that is 170823.6 bit/s.
  const auto info = Parse(Frames({{k128, 417}, {k320, 1044}, {k64, 208}}));
  ASSERT_TRUE(info);
  EXPECT_EQ(info->isVbr, 1u);
  EXPECT_EQ(info->maxBitRate, 320000u);
  EXPECT_EQ(info->audioBitRate, 170824u);
  EXPECT_EQ(info->durationMs, 78u);
}

TEST_F(Mp3ParserTest, FirstFrameFixesSampleRateAndCoefficientLaterHeadersOnlyTheirBitRate) {
  // The second header claims 48 kHz and the third is MPEG 2 at 64k: both still measure with the
  // first frame's 44.1 kHz and coefficient 144 (417 and 144 * 64000 / 44100 = 208 bytes).
  const auto info = Parse(Frames({{k128, 417}, {0xFFFB9400, 417}, {0xFFF38000, 208}, {k128, 417}}));
  ASSERT_TRUE(info);
  EXPECT_EQ(info->sampleRate, 44100u);
  EXPECT_EQ(info->durationMs, 104u);  // 3 * 417 * 8 / 128000 + 208 * 8 / 64000 s
  EXPECT_EQ(info->isVbr, 1u);
  EXPECT_EQ(info->maxBitRate, 128000u);
  EXPECT_EQ(info->audioBitRate, 112029u);  // 1459 * 8 bits over 0.1041875 s
}

TEST_F(Mp3ParserTest, ChannelsAndLowSampleRates) {
  const struct {
    const char* what;
    Bytes bytes;
    std::uint32_t sampleRate;
    std::uint32_t channels;
    std::uint32_t durationMs;
    std::uint32_t bitRate;
  } rows[] = {
      {"single channel", Frames({{0xFFFB90C0, 417}}, 4), 44100, 1, 104, 128000},
      {"joint stereo", Frames({{0xFFFB9040, 417}}, 4), 44100, 2, 104, 128000},
      {"dual channel", Frames({{0xFFFB9080, 417}}, 4), 44100, 2, 104, 128000},
      // MPEG 2 at 22.05 kHz, 64k: 72 * 64000 / 22050 = 208 bytes, 26 ms each.
      {"MPEG 2 at 22.05 kHz", Frames({{0xFFF38000, 208}}, 10), 22050, 2, 260, 64000},
      // MPEG 2.5 at 8 kHz, 8k: 72 * 8000 / 8000 = 72 bytes, 72 ms each.
      {"MPEG 2.5 at 8 kHz", Frames({{0xFFE31800, 72}}, 5), 8000, 2, 360, 8000},
  };
  for (const auto& row : rows) {
    const auto info = Parse(row.bytes);
    ASSERT_TRUE(info) << row.what;
    EXPECT_EQ(info->sampleRate, row.sampleRate) << row.what;
    EXPECT_EQ(info->channels, row.channels) << row.what;
    EXPECT_EQ(info->durationMs, row.durationMs) << row.what;
    EXPECT_EQ(info->audioBitRate, row.bitRate) << row.what;
  }
}

TEST_F(Mp3ParserTest, LastFrameCutShortCountsInFull) {
  const Bytes whole = Frames({{k128, 417}}, 4);
  const auto info = Parse(Bytes(whole.begin(), whole.end() - 400));
  ASSERT_TRUE(info);
  EXPECT_EQ(info->durationMs, 104u) << "4 * 417 * 8 / 128000 s";
  // Three bytes of a fourth header read as a whole header, zero-completed: a full frame too.
  const Bytes three = Frames({{k128, 417}}, 3);
  const auto cut = Parse(Cat({three, U8({0xFF, 0xFB, 0x90})}));
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->durationMs, 104u);
}

TEST_F(Mp3ParserTest, FirstFrameWithoutLengthGivesAnEmptyWalk) {
  const auto info = Parse(Frames({{0xFFFB0000, 417}, {k128, 417}}));
  ASSERT_TRUE(info) << "once the first header is accepted the scan cannot fail";
  EXPECT_EQ(info->durationMs, 0u);
  EXPECT_EQ(info->audioBitRate, 0u);
  EXPECT_EQ(info->isVbr, 0u);
  EXPECT_EQ(info->sampleRate, 44100u);
}

TEST_F(Mp3ParserTest, FilesThatDoNotStartWithAFrameFailAndLogTheirStatus) {
  const struct {
    const char* what;
    Bytes bytes;
    std::int32_t status;
  } rows[] = {
      {"empty file", {}, 3},
      {"a WAV file named .mp3",
       Cat({Text("RIFF"), U32(0x24080000), Text("WAVEfmt "), Zeros(20), Text("data"),
            Bytes(3000, std::byte{0x7F})}),
       1},
      {"zeros only", Zeros(100), 1},
      {"an ID3v2 tag that runs past the end",
       Cat({Text("ID3"), U8({3, 0, 0, 0, 0, 0x7F, 0x7F}), kCbrFrames}), 1},
      {"two bytes", Text("ID"), 1},
      {"sample-rate index 3 in the first header", Frames({{0xFFFB9C00, 417}}, 3), 1},
      {"reserved version in the first header", Frames({{0xFFEB9000, 417}}, 3), 1},
  };
  for (const auto& row : rows) {
    log.Clear();
    EXPECT_FALSE(Parse(row.bytes)) << row.what;
    EXPECT_EQ(status, row.status) << row.what;
    const std::u16string expected =
        row.status == 3 ? u"Mp3 parse error[3]." : u"Mp3 parse error[1].";
    EXPECT_EQ(log.Text(), expected) << row.what;
  }
}

// Without a frame right after the tag, the walk starts at the first of two valid headers in a
// row within 64 KiB; further ID3v2 tags on the way are skipped whole.
TEST_F(Mp3ParserTest, FirstFrameIsFoundAgainAfterJunkPaddingOrASecondTag) {
  // Two 64k headers 208 bytes apart: frames of their own, if the walk looked inside the tag.
  const Bytes falsePair = Frames({{k64, 208}, {k64, 208}});
  const Bytes tagWithFrames = Cat({Text("ID3"), U8({3, 0, 0, 0, 0, 3, 0x20}), falsePair});
  ASSERT_EQ(tagWithFrames.size(), 10u + 416);
  const struct {
    const char* what;
    Bytes bytes;
    bool parses;
  } rows[] = {
      {"junk", Cat({Text("abc"), kCbrFrames}), true},
      {"0xFF padding after the tag", Cat({Id3v2(20), Bytes(700, std::byte{0xFF}), kCbrFrames}),
       true},
      {"a second ID3v2 tag", Cat({Id3v2(300), Id3v2(500), kCbrFrames}), true},
      {"a second tag whose body holds headers, skipped whole",
       Cat({Id3v2(30), tagWithFrames, kCbrFrames}), true},
      {"an ID3v2 footer",
       Cat({Id3v2(20, 0x10), Text("3DI"), U8({4, 0, 0x10, 0, 0, 0, 20}), kCbrFrames}), true},
      {"a valid header not followed by another is passed over",
       Cat({Text("x"), U32(k64), Zeros(50), kCbrFrames}), true},
      {"frames starting at the last position of the 64 KiB",
       Cat({Text("abc"), Zeros(65536 - 4), kCbrFrames}), true},
      {"frames starting just past the 64 KiB", Cat({Text("abc"), Zeros(65536 - 3), kCbrFrames}),
       false},
      {"a single header", Cat({Text("abc"), U32(k128), Zeros(600)}), false},
      {"the next header at another sample rate",
       Cat({Text("abc"), U32(k128), Zeros(413), U32(0xFFFB9400), Zeros(600)}), false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    log.Clear();
    const auto info = Parse(row.bytes);
    ASSERT_EQ(info.has_value(), row.parses);
    if (info) {
      EXPECT_EQ(info->durationMs, kCbrMs);
      EXPECT_EQ(info->audioBitRate, 128000u);
      EXPECT_EQ(info->isVbr, 0u);
      EXPECT_EQ(info->fileSize, row.bytes.size());
      EXPECT_EQ(log.Text(), u"");
    } else {
      EXPECT_EQ(status, 1);
      EXPECT_EQ(log.Text(), u"Mp3 parse error[1].");
    }
  }
}

TEST_F(Mp3ParserTest, StatusesOfTheParseFrame) {
  Mp3Parser parser;
  MediaInfo info{};
  info.fileSize = 77;
  EXPECT_EQ(parser.GetStatus(), 4) << "not parsed yet";
  EXPECT_EQ(parser.GetInfo(&info), 0);
  EXPECT_EQ(info.fileSize, 77u) << "nothing handed out";
  EXPECT_EQ(parser.Parse((root + u"missing.mp3").c_str()), 0);
  EXPECT_EQ(parser.GetStatus(), 2);
  EXPECT_EQ(log.Text(), u"") << "a file that does not open is not logged";

  const auto path = Put(u"t.mp3", kCbrFrames);
  ASSERT_EQ(parser.Parse(path.c_str()), 1);
  EXPECT_EQ(parser.GetStatus(), 0);
  EXPECT_TRUE(RemoveFile(path)) << "the file is closed once Parse returns";
}

}  // namespace
}  // namespace halyard::test::media
