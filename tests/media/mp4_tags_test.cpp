// MP4 tags through KvGetFileTags: the ilst items, the free-form iTunSMPB, the media kind, the
// exact duration from the audio track, and damaged or unusual box trees.
#include <gtest/gtest.h>

#include "tags_test.h"

namespace halyard::test::media {
namespace {

class Mp4Tags : public TagsTest {};

TEST_F(Mp4Tags, ItemsGiveEachField) {
  struct Case {
    const char* name;
    Bytes file;
    WantTags want;
  } cases[] = {
      {"every item",
       Mp4Audio(
           Udta(Cat({TextItem("\xA9nam", "Title"),
                     TextItem("\xA9"
                              "ART",
                              "Artist"),
                     TextItem("aART", "Album Artist"),
                     TextItem("\xA9"
                              "alb",
                              "Album"),
                     TextItem("\xA9gen", "Jazz"), TextItem("\xA9wrt", "Composer"),
                     TextItem("\xA9"
                              "cmt",
                              "Comment"),
                     TextItem("\xA9"
                              "day",
                              "2011-03-04T00:00:00Z"),
                     PairItem("trkn", 4, 11), PairItem("disk", 2, 3), Item("tmpo", 21, U16(128)),
                     Item("cpil", 21, U8({1})), TextItem("sonm", "Title, The"),
                     TextItem("soar", "Artist, The"), TextItem("soal", "Album, The")}))),
       {u"Title", u"Artist", u"Album Artist", u"Album", u"Jazz", u"Composer", u"Comment",
        u"Title, The", u"Artist, The", u"Album, The", 2011, 4, 11, 2, 3, 128, 1}},
      {"gnre is one more than the ID3v1 number; the first of repeated items counts",
       Mp4Audio(Udta(Cat({Item("gnre", 0, U16(18)), TextItem("\xA9nam", "First"),
                          TextItem("\xA9nam", "Second"), Item("cpil", 21, U8({0}))}))),
       {.title = u"First", .genre = u"Rock"}},
      {"a genre text wins over gnre wherever it stands",
       Mp4Audio(Udta(Cat({Item("gnre", 0, U16(18)), TextItem("\xA9gen", "Own")}))),
       {.genre = u"Own"}},
      {"UTF-16 values",
       Mp4Audio(Udta(Item("\xA9nam", 2, Utf16Units(u"Wide \u00E9", true)))),
       {.title = u"Wide \u00E9"}},
      {"a plain meta box (no version and flags)",
       Mp4Audio(
           Box("udta", {Box("meta", {Hdlr("mdir"), Box("ilst", {TextItem("\xA9nam", "Plain")})})})),
       {.title = u"Plain"}},
      {"a 64-bit item size",
       Mp4Audio(Udta(Cat({U32(1), Text("\xA9nam"), U32(0), U32(41),
                          Box("data", {U32(1), U32(0), Text("Wide size")}),
                          TextItem("\xA9"
                                   "ART",
                                   "Next")}))),
       {.title = u"Wide size", .artist = u"Next"}},
      {"an item that claims more than its list holds gives what the list holds",
       Mp4Audio(Udta(
           Cat({TextItem("\xA9"
                         "ART",
                         "Whole"),
                U32(500), Text("\xA9nam"), U32(500), Text("data"), U32(1), U32(0), Text("Cut")}))),
       {.title = u"Cut", .artist = u"Whole"}},
      {"an item shorter than a header ends the list; what came before stays",
       Mp4Audio(Udta(Cat({TextItem("\xA9"
                                   "ART",
                                   "Kept"),
                          U32(3), Text("\xA9nam"),
                          TextItem("\xA9"
                                   "alb",
                                   "Lost")}))),
       {.artist = u"Kept"}},
      {"items without data, and data shorter than its value",
       Mp4Audio(Udta(Cat({Box("\xA9nam", {}), Item("trkn", 0, U16(0)), Item("tmpo", 21, {}),
                          TextItem("\xA9"
                                   "alb",
                                   "Album")}))),
       {.album = u"Album"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto tags = TagsOf(u"song.m4a", c.file);
    ASSERT_TRUE(tags);
    ExpectTags(*tags, c.want);
  }
}

TEST_F(Mp4Tags, MediaKind) {
  struct Case {
    const char* name;
    std::u16string file;
    std::optional<int> stik;
    bool video;
    std::uint32_t kind;
  } cases[] = {
      {"audio", u"a.m4a", std::nullopt, false, QO_MEDIA_KIND_MUSIC},
      {"video", u"v.m4v", std::nullopt, true, QO_MEDIA_KIND_MOVIE},
      {".m4b", u"book.m4b", std::nullopt, false, QO_MEDIA_KIND_AUDIOBOOK},
      {"stik 0", u"a.mp4", 0, false, QO_MEDIA_KIND_MOVIE},
      {"stik 1 in an .m4b", u"b.m4b", 1, false, QO_MEDIA_KIND_MUSIC},
      {"stik 2", u"a.m4a", 2, false, QO_MEDIA_KIND_AUDIOBOOK},
      {"stik 6", u"v.m4v", 6, true, QO_MEDIA_KIND_MUSIC_VIDEO},
      {"stik 9", u"v.m4v", 9, true, QO_MEDIA_KIND_MOVIE},
      {"stik 10", u"v.m4v", 10, true, QO_MEDIA_KIND_TV_SHOW},
      {"stik 21", u"a.m4a", 21, false, QO_MEDIA_KIND_PODCAST},
      {"stik 14 names no kind", u"v.m4v", 14, true, QO_MEDIA_KIND_MOVIE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes udta = c.stik ? Udta(Item("stik", 21, U8({*c.stik}))) : Bytes{};
    AudioTrack audio;
    const Bytes tracks = c.video ? Cat({Trak(VideoTrack{}), Trak(audio)}) : Trak(audio);
    const Bytes file = Cat({Ftyp(), Box("moov", {Mvhd(1000, 2000), tracks, udta}), Mdat(64)});
    const auto tags = TagsOf(c.file, file);
    ASSERT_TRUE(tags);
    EXPECT_EQ(tags->mediaKind, c.kind);
  }
}

TEST_F(Mp4Tags, ExactDurationFromTheAudioTrack) {
  struct Case {
    const char* name;
    Bytes udta;
    std::uint32_t mediaDuration, durationMs, delay, padding;
    std::uint32_t editMs = 0;
  } cases[] = {
      // 1 s of priming-free audio at 44.1 kHz.
      {"the media duration", {}, 44100, 1000, 0, 0},
      // 0x840 + 0x1CA = 2570 samples trimmed from 134144: 131574 samples, 2983.5 ms.
      {"less the iTunSMPB trims",
       Udta(FreeFormItem("iTunSMPB", " 00000000 00000840 000001CA 0000000000020136")), 134144, 2984,
       0x840, 0x1CA},
      {"trims larger than the track are not taken",
       Udta(FreeFormItem("iTunSMPB", " 00000000 00100000 00100000 0")), 44100, 1000, 0x100000,
       0x100000},
      {"another free-form item is no trim",
       Udta(FreeFormItem("iTunNORM", " 00000000 00000840 1 1")), 44100, 1000, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto tags = TagsOf(u"length.m4a", Mp4Audio(c.udta, c.mediaDuration, c.editMs));
    ASSERT_TRUE(tags);
    EXPECT_EQ(tags->durationMs, c.durationMs);
    EXPECT_EQ(tags->encoderDelay, c.delay);
    EXPECT_EQ(tags->encoderPadding, c.padding);
  }
}

// An AAC track with the media times, sample rate, one edit (64-bit fields, the movie's time
// scale 1000) and iTunSMPB given, however large.
struct TrackTimes {
  std::uint32_t timeScale;
  std::uint64_t units;
  std::uint16_t sampleRate;
  std::optional<std::pair<std::uint64_t, std::uint64_t>> edit;  // duration, media start
  std::string_view gapless;                                     // iTunSMPB; none when empty
};
Bytes Mp4WithTimes(const TrackTimes& t) {
  const Bytes stbl = Box("stbl", {Stsd(AudioEntry("mp4a", 2, t.sampleRate, AudioEsds(96000))),
                                  Stts(130, 1024), Stsz()});
  const Bytes mdhd =
      Box("mdhd", {U8({1, 0, 0, 0}), Zeros(16), U32(t.timeScale), U64(t.units), Zeros(4)});
  const Bytes mdia = Box("mdia", {mdhd, Hdlr("soun"), Box("minf", {Smhd(), Dinf(), stbl})});
  const Bytes edts = t.edit
                         ? Box("edts", {Box("elst", {U8({1, 0, 0, 0}), U32(1), U64(t.edit->first),
                                                     U64(t.edit->second), Zeros(4)})})
                         : Bytes{};
  const Bytes udta = t.gapless.empty() ? Bytes{} : Udta(FreeFormItem("iTunSMPB", t.gapless));
  return Cat({Ftyp(), Box("moov", {Mvhd(1000, 1000), Box("trak", {Tkhd(1000), edts, mdia}), udta}),
              Mdat(64)});
}

TEST_F(Mp4Tags, TimesBeyondWhatTheFieldsHoldTrimNothing) {
  // Each product here leaves 64 bits or the trim leaves 32: the track plays whole.
  struct Case {
    const char* name;
    TrackTimes times;
    std::uint32_t delay, padding;
  } cases[] = {
      {"an edit duration times the time scale",
       {44100, 441000, 44100, std::pair{(std::uint64_t{1} << 63) + 1000, 2112}, {}},
       0,
       0},
      {"a media start times the sample rate",
       {0xFFFFFFFFu, std::uint64_t{1} << 50, 65535, std::pair{1000, std::uint64_t{1} << 49}, {}},
       0,
       0},
      {"a delay of more than 32 bits",
       {1000, 1000000000, 65535, std::pair{1000, 500000000}, {}},
       0,
       0},
      {"iTunSMPB trims times the time scale",
       {0x80000001u, 1000000000000, 8, std::nullopt, " 00000000 FFFFFFFF FFFFFFFF 0"},
       0xFFFFFFFFu,
       0xFFFFFFFFu},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto tags = TagsOf(u"times.m4a", Mp4WithTimes(c.times));
    TrackTimes plain = c.times;
    plain.edit.reset();
    plain.gapless = {};
    const auto whole = TagsOf(u"plain.m4a", Mp4WithTimes(plain));
    ASSERT_TRUE(tags && whole);
    EXPECT_EQ(tags->encoderDelay, c.delay);
    EXPECT_EQ(tags->encoderPadding, c.padding);
    EXPECT_EQ(tags->durationMs, whole->durationMs);
  }
}

// The export's own outcomes, whatever the container.
class FileTagsExport : public TagsTest {};

TEST_F(FileTagsExport, AFileWithoutTagsGivesEmptyTextsAndZeros) {
  for (const auto& [name, bytes] :
       {std::pair{u"plain.mp3", AudioFrames(10)}, std::pair{u"plain.m4a", Mp4Audio({}, 22050)}}) {
    SCOPED_TRACE(ToUtf8(name));
    const auto tags = TagsOf(name, bytes);
    ASSERT_TRUE(tags);
    EXPECT_EQ(tags->structSize, sizeof(MediaTags));
    ExpectTags(*tags, {});
    EXPECT_EQ(tags->encoderDelay, 0u);
    EXPECT_EQ(tags->encoderPadding, 0u);
    EXPECT_EQ(tags->mediaKind, static_cast<std::uint32_t>(QO_MEDIA_KIND_MUSIC));
    EXPECT_GT(tags->durationMs, 0u);
    EXPECT_EQ(tags->title[255], 0);
  }
}

TEST_F(FileTagsExport, WhatDoesNotInspectLeavesTheRecordAlone) {
  LogCapture log;
  const std::pair<const char16_t*, Bytes> files[] = {
      {u"text.mp3", Text("not an MP3 at all")},
      {u"empty.m4a", {}},
      {u"song.wav", AudioFrames(4)},
      {u"junk.mp3", Cat({Text("junk before any frame"), Zeros(70000), AudioFrames(4)})},
  };
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(ToUtf8(name));
    EXPECT_FALSE(TagsOf(name, bytes));
    MediaInfo info{};
    const auto path = root + name;
    EXPECT_EQ(KvGetFileInfo(reinterpret_cast<const QoChar*>(path.c_str()), &info), 0);
  }
  EXPECT_FALSE(TagsAt(root + u"missing.mp3"));
  EXPECT_NE(log.Text().find(u"KvGetFileTags error: not a media file: " + root + u"missing.mp3\r"),
            std::u16string::npos)
      << ToUtf8(log.Text());
}

TEST_F(FileTagsExport, AWrongStructSizeOrNullArgumentIsRefused) {
  const auto path =
      Put(u"song.mp3", Cat({Id3Tag(3, 0, Id3Frame(3, "TIT2", Latin1("T"))), AudioFrames(4)}));
  const auto* qoPath = reinterpret_cast<const QoChar*>(path.c_str());
  for (const std::uint32_t size : {0u, static_cast<std::uint32_t>(sizeof(MediaTags) - 1),
                                   static_cast<std::uint32_t>(sizeof(MediaTags) + 8)}) {
    SCOPED_TRACE(size);
    LogCapture log;
    MediaTags tags;
    std::memset(&tags, 0x5A, sizeof tags);
    tags.structSize = size;
    const MediaTags before = tags;
    EXPECT_EQ(KvGetFileTags(qoPath, &tags), 0);
    EXPECT_EQ(std::memcmp(&tags, &before, sizeof tags), 0) << "the record was touched";
    EXPECT_EQ(log.Text(),
              u"In the function of KvGetFileTags.\rKvGetFileTags error: bad argument.\r");
  }
  EXPECT_EQ(KvGetFileTags(qoPath, nullptr), 0);
  MediaTags tags{};
  tags.structSize = sizeof tags;
  EXPECT_EQ(KvGetFileTags(nullptr, &tags), 0);
  LogCapture log;
  EXPECT_EQ(KvGetFileTags(qoPath, &tags), 1);
  EXPECT_EQ(Field(tags.title), u"T");
  EXPECT_EQ(log.Text(), u"In the function of KvGetFileTags.\r") << "one line for a call that works";
}

}  // namespace
}  // namespace halyard::test::media
