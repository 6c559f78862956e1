// The MP4 box walk over files composed box by box (see media_bytes.h for the builders).
#include "media/mp4/mp4_parser.h"

#include <gtest/gtest.h>

#include "media/codes.h"
#include "media_test.h"
#include "support/log_capture.h"

namespace halyard::test::media {
namespace {

using halyard::media::kCodeAac;
using halyard::media::kCodeH263;
using halyard::media::kCodeH264;
using halyard::media::kCodeXvid;
using halyard::media::Mp4Parser;

Bytes Moov(std::initializer_list<Bytes> children) {
  return Box("moov", children);
}

// 3 s of audio (movie time scale 1000) over 48000 bytes of media data: 128000 bit/s in all.
Bytes AudioMovie() {
  return Cat({Ftyp(), Moov({Mvhd(1000, 3000), Trak(AudioTrack{})}), Mdat(48000)});
}

// 2 s of video and audio over 50000 bytes: 200000 bit/s in all, 96000 of it audio.
Bytes VideoMovie() {
  return Cat(
      {Ftyp(), Moov({Mvhd(1000, 2000), Trak(VideoTrack{}), Trak(AudioTrack{})}), Mdat(50000)});
}

class Mp4ParserTest : public FormatParserTest<Mp4Parser> {
 protected:
  std::optional<MediaInfo> Parse(const Bytes& bytes) { return ParseAs(u"t.mp4", bytes); }
};

TEST_F(Mp4ParserTest, AudioTrackFillsTheAudioFields) {
  const Bytes movie = AudioMovie();
  const auto info = Parse(movie);
  ASSERT_TRUE(info);
  MediaInfo expected{};  // the file type is the dispatcher's to set; no video
  expected.fileSize = static_cast<std::uint32_t>(movie.size());
  expected.durationMs = 3000;
  expected.totalBitRate = 128000;
  expected.hasAudio = 1;
  expected.sampleRate = 44100;
  expected.channels = 2;
  expected.audioCodec = kCodeAac;
  expected.audioBitRate = 96000;  // the decoder configuration's maximum
  expected.audioDuration = 3000;
  ExpectSameRecord(*info, expected, "audio track");
  EXPECT_EQ(log.Text(), u"");
}

TEST_F(Mp4ParserTest, VideoThenAudioFillsBoth) {
  const auto info = Parse(VideoMovie());
  ASSERT_TRUE(info);
  EXPECT_EQ(info->hasVideo, 1u);
  EXPECT_EQ(info->hasAudio, 1u);
  EXPECT_EQ(info->videoCodec, kCodeH264);
  EXPECT_EQ(info->width, 320u);
  EXPECT_EQ(info->height, 240u);
  EXPECT_EQ(info->videoDuration, 2000u);
  EXPECT_EQ(info->videoFrameCount, 60u);
  EXPECT_DOUBLE_EQ(info->frameRate, 30000.0 / 1001.0);
  EXPECT_EQ(info->totalBitRate, 200000u);
  EXPECT_EQ(info->audioBitRate, 96000u);
  EXPECT_EQ(info->videoBitRate, 104000) << "avc1 has no esds read: total minus audio";
  EXPECT_EQ(info->audioDuration, 3000u) << "the audio track's own tkhd duration";
}

TEST_F(Mp4ParserTest, BoxLayouts) {
  Bytes twentyNineFree;
  for (int i = 0; i < 29; ++i) twentyNineFree = Cat({twentyNineFree, Free()});
  const Bytes moov = Moov({Mvhd(1000, 3000), Trak(AudioTrack{})});
  const Bytes mdat = Mdat(48000);
  const Bytes trak = Trak(AudioTrack{});
  AudioTrack withEdts;
  withEdts.edts = true;
  const struct {
    const char* what;
    Bytes bytes;
    std::int32_t status;  // 0: parsed
  } rows[] = {
      {"moov first", Cat({Ftyp(), moov, mdat}), 0},
      {"mdat before moov", Cat({Ftyp(), mdat, moov}), 0},
      {"free and wide boxes between", Cat({Ftyp(), Free(16), Box("wide", {}), moov, mdat}), 0},
      {"moov after 30 other boxes: at most 30 are skipped",
       Cat({Ftyp(), mdat, twentyNineFree, moov}), 0},
      {"moov after 31 other boxes", Cat({Ftyp(), mdat, twentyNineFree, Free(), moov}), 1},
      {"mdat as the 32nd top-level box", Cat({Ftyp(), moov, twentyNineFree, mdat}), 1},
      {"iods between mvhd and trak",
       Cat({Ftyp(), Moov({Mvhd(1000, 3000), Box("iods", {Zeros(16)}), trak}), mdat}), 0},
      {"udta and meta before the track",
       Cat({Ftyp(), Moov({Box("udta", {Zeros(20)}), Mvhd(1000, 3000), Box("meta", {}), trak}),
            mdat}),
       0},
      {"edts between tkhd and mdia", Cat({Ftyp(), Moov({Mvhd(1000, 3000), Trak(withEdts)}), mdat}),
       0},
      {"first box not ftyp", Cat({moov, Ftyp(), mdat}), 1},
      {"no moov", Cat({Ftyp(), mdat}), 1},
      {"no mdat", Cat({Ftyp(), moov}), 1},
      {"a top-level size of 0 ends the moov search",
       Cat({Ftyp(), BoxSized(0, "free", Zeros(8)), moov, mdat}), 1},
      {"no mvhd", Cat({Ftyp(), Moov({trak}), mdat}), 1},
      {"no trak", Cat({Ftyp(), Moov({Mvhd(1000, 3000)}), mdat}), 1},
      {"a zero-sized sibling before the trak stops the search",
       Cat({Ftyp(), Moov({Mvhd(1000, 3000), BoxSized(0, "free", {}), trak}), mdat}), 1},
      {"a sibling longer than its parent stops the search",
       Cat({Ftyp(), Moov({Mvhd(1000, 3000), BoxSized(4000, "free", {}), trak}), mdat}), 1},
      {"an mvhd that runs past its moov",
       Cat({Ftyp(), Box("moov", {BoxSized(0x10000, "mvhd", Zeros(100)), trak}), mdat}), 1},
      {"a tkhd that runs past its trak",
       Cat({Ftyp(), Moov({Mvhd(1000, 3000), Box("trak", {BoxSized(0x10000, "tkhd", Zeros(84))})}),
            mdat}),
       1},
      {"a child shorter than its header",
       Cat({Ftyp(), Moov({BoxSized(4, "mvhd", {}), Mvhd(1000, 3000), trak}), mdat}), 1},
      {"moov with a 64-bit size", Cat({Ftyp(), Box64("moov", {Mvhd(1000, 3000), trak}), mdat}), 0},
      {"a top-level box with a 64-bit size skipped",
       Cat({Ftyp(), Box64("free", {Zeros(30)}), moov, mdat}), 0},
      {"mdat of size 0 runs to the end of the file",
       Cat({Ftyp(), moov, BoxSized(0, "mdat", Zeros(48000))}), 0},
      {"a trak that is not one",
       Cat({Ftyp(), Moov({Mvhd(1000, 3000), Box("trak", {Box("free", {})})}), mdat}), 1},
      {"three bytes", U8({0, 0, 0}), 1},
      {"empty file", {}, 3},
  };
  for (const auto& row : rows) {
    log.Clear();
    const auto info = Parse(row.bytes);
    EXPECT_EQ(info.has_value(), row.status == 0) << row.what;
    EXPECT_EQ(status, row.status) << row.what;
    if (info) {
      EXPECT_EQ(info->durationMs, 3000u) << row.what;
      EXPECT_EQ(info->sampleRate, 44100u) << row.what;
      EXPECT_EQ(info->totalBitRate, 128000u) << row.what;
      EXPECT_EQ(log.Text(), u"") << row.what;
    } else {
      EXPECT_EQ(log.Text(), row.status == 3 ? u"Mp4 parse error[3]." : u"Mp4 parse error[1].")
          << row.what;
    }
  }
}

// Each field comes from its own box at the offsets of the box's version, or reads as 0.
TEST_F(Mp4ParserTest, FieldsComeFromTheirOwnBoxAtTheirVersionsOffsets) {
  const Bytes trak = Trak(AudioTrack{});
  const Bytes mdat = Mdat(48000);
  AudioTrack long1;
  long1.duration1 = 3000;
  AudioTrack longer1;
  longer1.duration1 = std::uint64_t{1} << 40;
  const struct {
    const char* what;
    Bytes bytes;
    std::uint32_t durationMs;
    std::uint32_t totalBitRate;
    std::uint32_t audioDuration;
  } rows[] = {
      {"an 8-byte mvhd holds no time scale: the next box's bytes are not its fields",
       Cat({Ftyp(), Moov({Box("mvhd", {}), Box("free", {Zeros(4), U32(1000), U32(3000)}), trak}),
            mdat}),
       0, 0, 3000},
      {"version 1 mvhd", Cat({Ftyp(), Moov({Mvhd1(600, 1800), trak}), mdat}), 3000, 128000, 3000},
      {"version 1 mvhd beyond 32 bits saturates",
       Cat({Ftyp(), Moov({Mvhd1(1000, std::uint64_t{1} << 33), trak}), mdat}), 0xFFFFFFFFu, 0,
       3000},
      {"version 1 mvhd whose milliseconds pass 32 bits saturate (wrapping would give 0)",
       Cat({Ftyp(), Moov({Mvhd1(1, std::uint64_t{1} << 33), trak}), mdat}), 0xFFFFFFFFu, 0, 3000},
      {"version 1 tkhd and mdhd", Cat({Ftyp(), Moov({Mvhd(1000, 3000), Trak(long1)}), mdat}), 3000,
       128000, 3000},
      {"version 1 tkhd beyond 32 bits saturates",
       Cat({Ftyp(), Moov({Mvhd(1000, 3000), Trak(longer1)}), mdat}), 3000, 128000, 0xFFFFFFFFu},
      {"mdat with a 64-bit size",
       Cat({Ftyp(), Moov({Mvhd(1000, 3000), trak}), Box64("mdat", {mdat})}), 3000,
       128000 + 8 * 8 * 1000 / 3000, 3000},
      {"mdat with a 64-bit size beyond 32 bits, cut short",
       Cat({Ftyp(), Moov({Mvhd(1000, 3000000), trak}),
            Box64Sized((std::uint64_t{1} << 33) + 16, "mdat", Zeros(100))}),
       3000000, 22906492, 3000},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const auto info = Parse(row.bytes);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->durationMs, row.durationMs);
    EXPECT_EQ(info->totalBitRate, row.totalBitRate);
    EXPECT_EQ(info->audioDuration, row.audioDuration);
    EXPECT_EQ(info->sampleRate, 44100u);
    EXPECT_EQ(info->audioBitRate, 96000u);
  }

  VideoTrack video1;
  video1.duration1 = 2000;
  const auto info = Parse(Cat({Ftyp(), Moov({Mvhd(1000, 2000), Trak(video1)}), Mdat(50000)}));
  ASSERT_TRUE(info);
  EXPECT_EQ(info->videoDuration, 2000u);
  EXPECT_DOUBLE_EQ(info->frameRate, 30000.0 / 1001.0) << "the version 1 mdhd's time scale";

  // An stts without entries: its first entry would lie in the next box.
  VideoTrack noEntries;
  noEntries.sttsWithoutEntries = true;
  const auto bare = Parse(Cat({Ftyp(), Moov({Mvhd(1000, 2000), Trak(noEntries)}), Mdat(50000)}));
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->videoFrameCount, 0u);
  EXPECT_EQ(bare->frameRate, 0.0);
}

TEST_F(Mp4ParserTest, MovieTimeScales) {
  const struct {
    std::uint32_t timeScale;
    std::uint32_t duration;
    std::uint32_t durationMs;
    std::uint32_t totalBitRate;  // 48000 bytes of media data over durationMs
  } rows[] = {
      {1000, 3000, 3000, 128000},
      {1000, 0xFFFFFFFF, 0xFFFFFFFF, 0},  // taken as it stands; 48000 * 8 / 4294967.295 s
      {600, 90000, 150000, 2560},
      {44100, 132300, 3000, 128000},
      {3, 1, 333, 1153153},  // 333.33 ms
      {0, 5000, 0, 0},
      {1, 0xFFFFFFFF, 0xFFFFFC18, 0},  // 4294967295000 ms keeps its low 32 bits
  };
  for (const auto& row : rows) {
    const auto info = Parse(
        Cat({Ftyp(), Moov({Mvhd(row.timeScale, row.duration), Trak(AudioTrack{})}), Mdat(48000)}));
    ASSERT_TRUE(info) << row.timeScale;
    EXPECT_EQ(info->durationMs, row.durationMs) << row.timeScale;
    EXPECT_EQ(info->totalBitRate, row.totalBitRate) << row.timeScale;
  }
}

TEST_F(Mp4ParserTest, VideoSampleEntriesAndTimeToSample) {
  VideoTrack h263;
  h263.format = "h263";
  VideoTrack s263;
  s263.format = "s263";
  VideoTrack noStts;
  noStts.stts.reset();
  VideoTrack zeroDelta;
  zeroDelta.stts = std::pair{25u, 0u};
  VideoTrack pal;
  pal.mediaTimeScale = 12800;
  pal.stts = std::pair{50u, 512u};
  const struct {
    const char* what;
    VideoTrack track;
    std::uint32_t codec;
    std::uint32_t frameCount;
    double frameRate;
  } rows[] = {
      {"avc1, delta 1001 at 30000", VideoTrack{}, kCodeH264, 60, 30000.0 / 1001.0},
      {"h263", h263, kCodeH263, 60, 30000.0 / 1001.0},
      {"s263 is no known code", s263, 0, 60, 30000.0 / 1001.0},
      {"no stts", noStts, kCodeH264, 0, 0.0},
      {"delta 0", zeroDelta, kCodeH264, 0, 0.0},
      {"delta 512 at 12800", pal, kCodeH264, 50, 25.0},
  };
  for (const auto& row : rows) {
    const auto info = Parse(Cat({Ftyp(), Moov({Mvhd(1000, 2000), Trak(row.track)}), Mdat(1000)}));
    ASSERT_TRUE(info) << row.what;
    EXPECT_EQ(info->videoCodec, row.codec) << row.what;
    EXPECT_EQ(info->videoFrameCount, row.frameCount) << row.what;
    EXPECT_EQ(info->frameRate, row.frameRate) << row.what;
    EXPECT_EQ(info->hasAudio, 0u) << row.what;
    EXPECT_EQ(info->videoBitRate, 4000) << row.what << ": 1000 bytes over 2 s, no audio";
  }
}

TEST_F(Mp4ParserTest, SttsAfterOtherTablesIsFoundAmongItsSiblings) {
  const Bytes entry = VideoEntry("avc1", 176, 144, {});
  const Bytes stbl = Box("stbl", {Stsd(entry), Stsz(), Box("stss", {Zeros(8)}), Stts(75, 400)});
  const Bytes trak = Box(
      "trak",
      {Tkhd(3000), Box("mdia", {Mdhd(10000), Hdlr("vide"), Box("minf", {Vmhd(), Dinf(), stbl})})});
  const auto info = Parse(Cat({Ftyp(), Moov({Mvhd(1000, 3000), trak}), Mdat(1000)}));
  ASSERT_TRUE(info);
  EXPECT_EQ(info->videoFrameCount, 75u);
  EXPECT_EQ(info->frameRate, 25.0);
}

TEST_F(Mp4ParserTest, DecoderConfigurationDecidesWhichBitRateItGives) {
  VideoTrack xvid;
  xvid.format = "mp4v";
  xvid.entryChildren = VideoEsds(500000);
  VideoTrack avcWithEsds;
  avcWithEsds.entryChildren = VideoEsds(500000);  // only mp4v entries have theirs read
  AudioTrack audioSaysVideo;
  audioSaysVideo.entryChildren = VideoEsds(300000);
  AudioTrack esdsNotFirst;
  esdsNotFirst.entryChildren = Cat({Box("wave", {}), AudioEsds(96000)});
  AudioTrack mp3InMp4;
  mp3InMp4.format = ".mp3";
  mp3InMp4.entryChildren = {};
  const struct {
    const char* what;
    Bytes moov;
    std::uint32_t audioCodec;
    std::uint32_t audioBitRate;
    std::int32_t videoBitRate;
  } rows[] = {
      // 1 s over 1000 bytes of media data: 8000 bit/s in all.
      {"mp4v esds", Moov({Mvhd(1000, 1000), Trak(xvid)}), 0, 0, 500000},
      {"avc1 esds is not read", Moov({Mvhd(1000, 1000), Trak(avcWithEsds)}), 0, 0, 8000},
      {"audio above the total: negative video",
       Moov({Mvhd(1000, 1000), Trak(VideoTrack{}), Trak(AudioTrack{})}), kCodeAac, 96000,
       8000 - 96000},
      {"an audio track's esds that says video", Moov({Mvhd(1000, 1000), Trak(audioSaysVideo)}),
       kCodeAac, 0, 300000},
      {"esds not the entry's first child", Moov({Mvhd(1000, 1000), Trak(esdsNotFirst)}), kCodeAac,
       0, 0},
      {"another audio format", Moov({Mvhd(1000, 1000), Trak(mp3InMp4)}), 0, 0, 0},
  };
  for (const auto& row : rows) {
    const auto info = Parse(Cat({Ftyp(), row.moov, Mdat(1000)}));
    ASSERT_TRUE(info) << row.what;
    EXPECT_EQ(info->totalBitRate, 8000u) << row.what;
    EXPECT_EQ(info->audioCodec, row.audioCodec) << row.what;
    EXPECT_EQ(info->audioBitRate, row.audioBitRate) << row.what;
    EXPECT_EQ(info->videoBitRate, row.videoBitRate) << row.what;
  }
}

TEST_F(Mp4ParserTest, EsdsSearchRunsOnPastItsBox) {
  AudioTrack track;
  track.entryChildren = Box("esds", {Zeros(4), U8({0x03, 0x05, 0x00, 0x01, 0x00})});
  // The first audio pair in the file stands in the media data, 3 bytes before a "maximum".
  const Bytes mdat = Box("mdat", {Zeros(100), U8({0x40, 0x15, 1, 2, 3}), U32(77777), Zeros(95)});
  const auto info = Parse(Cat({Ftyp(), Moov({Mvhd(1000, 1000), Trak(track)}), mdat}));
  ASSERT_TRUE(info);
  EXPECT_EQ(info->audioBitRate, 77777u);

  // With no pair anywhere the search ends at the end of the file and counts as video.
  const auto none = Parse(Cat({Ftyp(), Moov({Mvhd(1000, 1000), Trak(track)}), Mdat(200)}));
  ASSERT_TRUE(none);
  EXPECT_EQ(none->audioBitRate, 0u);
  EXPECT_EQ(none->videoBitRate, 0);
  EXPECT_EQ(none->hasVideo, 0u);
}

TEST_F(Mp4ParserTest, SecondTrackReplacesOrIsLeftOut) {
  AudioTrack second;
  second.channels = 1;
  second.sampleRate = 22050;
  second.duration = 2500;
  second.entryChildren = AudioEsds(32000);
  VideoTrack chapters;  // a text track: its handler is not soun and its minf has no vmhd
  chapters.handler = "text";
  const Bytes text =
      Box("trak",
          {Tkhd(3000), Box("mdia", {Mdhd(1000), Hdlr("text"),
                                    Box("minf", {Box("nmhd", {Zeros(4)}), Dinf(),
                                                 Box("stbl", {Stsd(Box("text", {Zeros(8)}))})})})});
  VideoTrack third;
  third.width = 1920;

  auto two =
      Parse(Cat({Ftyp(), Moov({Mvhd(1000, 3000), Trak(AudioTrack{}), Trak(second)}), Mdat(48000)}));
  ASSERT_TRUE(two);
  EXPECT_EQ(two->channels, 1u);
  EXPECT_EQ(two->sampleRate, 22050u);
  EXPECT_EQ(two->audioBitRate, 32000u);
  EXPECT_EQ(two->audioDuration, 2500u);

  const Bytes chapterMovie =
      Cat({Ftyp(), Moov({Mvhd(1000, 3000), Trak(AudioTrack{}), text}), Mdat(48000)});
  auto withChapters = Parse(chapterMovie);
  ASSERT_TRUE(withChapters) << "a second track that does not parse leaves the first one's record";
  EXPECT_EQ(status, 0);
  EXPECT_EQ(withChapters->channels, 2u);
  EXPECT_EQ(withChapters->hasVideo, 0u);
  EXPECT_EQ(withChapters->audioBitRate, 96000u);
  EXPECT_EQ(log.Text(), u"");

  auto three = Parse(
      Cat({Ftyp(), Moov({Mvhd(1000, 2000), Trak(VideoTrack{}), Trak(AudioTrack{}), Trak(third)}),
           Mdat(50000)}));
  ASSERT_TRUE(three);
  EXPECT_EQ(three->width, 320u) << "a third track is never read";
}

TEST_F(Mp4ParserTest, FailedFirstTrackHandsNothingOut) {
  AudioTrack track;
  const Bytes audio = Trak(track);
  // The same track with its smhd renamed: an audio handler wants smhd.
  Bytes broken = audio;
  const Bytes smhd = Smhd();
  const auto at = std::search(broken.begin(), broken.end(), smhd.begin(), smhd.end());
  ASSERT_NE(at, broken.end());
  at[4] = std::byte{'v'};
  const auto info = Parse(Cat({Ftyp(), Moov({Mvhd(1000, 3000), broken}), Mdat(48000)}));
  EXPECT_FALSE(info);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(log.Text(), u"Mp4 parse error[1].");
}

}  // namespace
}  // namespace halyard::test::media
