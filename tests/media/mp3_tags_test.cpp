// MP3 tags through KvGetFileTags: ID3v2 in each version and encoding, ID3v1, their precedence,
// damaged tags, and the exact duration from the Xing/Info frame or the frames.
#include <gtest/gtest.h>

#include "media/tags/tag_text.h"
#include "tags_test.h"

namespace halyard::test::media {
namespace {

struct Id3Case {
  const char* name;
  Bytes tag;
  WantTags want;
};

Bytes Frames23(std::initializer_list<std::pair<const char*, Bytes>> frames) {
  Bytes body;
  for (const auto& [id, data] : frames) body = Cat({body, Id3Frame(3, id, data)});
  return body;
}

// Frames of 201 and 301 bytes: their sizes differ between the synch-safe and plain readings;
// 301 (0x12D) has no high bit set in any byte, so only where it leads tells the readings apart.
const std::string kLong(200, 'x');
const std::string kLonger(300, 'y');

class Mp3Tags : public TagsTest {};

TEST_F(Mp3Tags, Id3v2FramesGiveEachField) {
  const Id3Case cases[] = {
      {"2.3, Latin-1, every field",
       Id3Tag(3, 0,
              Frames23({{"TIT2", Latin1("Title")},
                        {"TPE1", Latin1("Artist")},
                        {"TPE2", Latin1("Album Artist")},
                        {"TALB", Latin1("Album")},
                        {"TCON", Latin1("Rock")},
                        {"TCOM", Latin1("Composer")},
                        {"COMM", CommentLatin1("", "Comment")},
                        {"TYER", Latin1("1999")},
                        {"TRCK", Latin1("3/12")},
                        {"TPOS", Latin1("1/2")},
                        {"TBPM", Latin1("120")},
                        {"TCMP", Latin1("1")},
                        {"TSOT", Latin1("Title, The")},
                        {"TSOP", Latin1("Artist, The")},
                        {"XSOA", Latin1("Album, The")}})),
       {u"Title", u"Artist", u"Album Artist", u"Album", u"Rock", u"Composer", u"Comment",
        u"Title, The", u"Artist, The", u"Album, The", 1999, 3, 12, 1, 2, 120, 1}},
      {"2.4, UTF-8 and synch-safe sizes",
       Id3Tag(4, 0,
              Cat({Id3Frame(4, "TIT2", Utf8(kLong)), Id3Frame(4, "TPE1", Utf8("Bj\xC3\xB6rk")),
                   Id3Frame(4, "TDRC", Utf8("2004-05-06")), Id3Frame(4, "TYER", Utf8("1990"))})),
       {.title = FromUtf8(kLong), .artist = u"Bj\u00F6rk", .year = 2004}},
      {"2.4 written with plain sizes",
       Id3Tag(4, 0,
              Cat({Id3Frame(4, "TIT2", Utf8(kLong), 0, true),
                   Id3Frame(4, "TALB", Utf8(kLonger), 0, true),
                   Id3Frame(4, "TPE1", Utf8("After"), 0, true)})),
       {.title = FromUtf8(kLong), .artist = u"After", .album = FromUtf8(kLonger.substr(0, 255))}},
      {"2.2 frames",
       Id3Tag(
           2, 0,
           Cat({Id3Frame(2, "TT2", Latin1("Old")), Id3Frame(2, "TP1", Latin1("Band")),
                Id3Frame(2, "TAL", Latin1("Record")), Id3Frame(2, "TCO", Latin1("(17)")),
                Id3Frame(2, "TYE", Latin1("1987")), Id3Frame(2, "TRK", Latin1("7")),
                Id3Frame(2, "COM", CommentLatin1("", "Note")), Id3Frame(2, "TCP", Latin1("1"))})),
       {.title = u"Old",
        .artist = u"Band",
        .album = u"Record",
        .genre = u"Rock",
        .comment = u"Note",
        .year = 1987,
        .trackNumber = 7,
        .compilation = 1}},
      {"2.3 frames under their 2.2 names, a zero byte fourth",
       Id3Tag(3, 0,
              Cat({Id3Frame(3, std::string_view("TT2\0", 4), Latin1("Named")),
                   Id3Frame(3, std::string_view("TP1\0", 4), Latin1("Old")),
                   Id3Frame(3, "TALB", Latin1("New"))})),
       {.title = u"Named", .artist = u"Old", .album = u"New"}},
      {"UTF-16 with either mark, UTF-16BE, a doubled mark",
       Id3Tag(3, 0,
              Frames23({{"TIT2", Utf16Bom(u"Caf\u00E9 \U0001F3B5")},
                        {"TPE1", Utf16Bom(u"Big End", true)},
                        {"TALB", Utf16Be(u"Plain BE")},
                        {"TCOM", Utf16Bom(u"\uFEFFTwice")}})),
       {.title = u"Caf\u00E9 \U0001F3B5",
        .artist = u"Big End",
        .album = u"Plain BE",
        .composer = u"Twice"}},
      {"2.3 unsynchronised as a whole",
       Id3Tag(3, 0x80,
              Unsynchronise(
                  Frames23({{"TIT2", Latin1("\xFF\xE0\xFF")}, {"TPE1", Latin1("Next")}}))),
       {.title = u"\u00FF\u00E0\u00FF", .artist = u"Next"}},
      {"2.4 unsynchronised frame by frame, with a data length",
       Id3Tag(4, 0,
              Cat({Id3Frame(4, "TIT2", Cat({SynchSafe(5), Unsynchronise(Latin1("\xFF\xE0\xFF"))}),
                            0x03),
                   Id3Frame(4, "TPE1", Latin1("Next"))})),
       {.title = u"\u00FF\u00E0\u00FF", .artist = u"Next"}},
      {"2.3 extended header",
       Id3Tag(3, 0x40, Cat({U32(6), Zeros(6), Frames23({{"TIT2", Latin1("After header")}})})),
       {.title = u"After header"}},
      {"2.4 extended header",
       Id3Tag(4, 0x40, Cat({SynchSafe(6), U8({1, 0}), Id3Frame(4, "TIT2", Latin1("After"))})),
       {.title = u"After"}},
      {"the first of repeated frames; 2.4 values after the first",
       Id3Tag(4, 0,
              Cat({Id3Frame(4, "TIT2", Latin1("First")), Id3Frame(4, "TIT2", Latin1("Second")),
                   Id3Frame(4, "TPE1", Cat({Latin1("One"), U8({0}), Text("Two")})),
                   Id3Frame(4, "TCON", Cat({Latin1(""), U8({0}), Text("Jazz")}))})),
       {.title = u"First", .artist = u"One", .genre = u"Jazz"}},
      {"the comment without a description wins over the players' private ones",
       Id3Tag(3, 0,
              Frames23({{"COMM", CommentLatin1("iTunNORM", " 000001")},
                        {"COMM", CommentLatin1("Songs-DB", "Described")},
                        {"COMM", CommentLatin1("", "Plain")},
                        {"COMM", CommentLatin1("", "Later")}})),
       {.comment = u"Plain"}},
      {"a described comment when there is no other",
       Id3Tag(3, 0,
              Frames23({{"COMM", CommentLatin1("iTunPGAP", "0")},
                        {"COMM", CommentLatin1("Songs-DB", "Described")}})),
       {.comment = u"Described"}},
      {"compressed, encrypted and unknown frames are passed over",
       Id3Tag(3, 0,
              Cat({Id3Frame(3, "TIT2", Cat({U32(100), Zeros(8)}), 0x0080),
                   Id3Frame(3, "TPE1", Latin1("Secret"), 0x0040), Id3Frame(3, "TXXX", Latin1("x")),
                   Id3Frame(3, "TIT2", Latin1("Readable")),
                   Id3Frame(3, "TCOM", Cat({U8({9}), Text("bad encoding")}))})),
       {.title = u"Readable"}},
      {"a frame that runs past the tag gives what the tag holds",
       Cat({Text("ID3"), U8({3, 0, 0}), SynchSafe(14), Text("TIT2"), U32(1000), U16(0),
            Latin1("Cut")}),
       {.title = u"Cut"}},
      {"a frame id in lower-case letters is stepped over",
       Id3Tag(3, 0,
              Cat({Id3Frame(3, "Date", Latin1("2010")), Id3Frame(3, "TIT2", Latin1("After"))})),
       {.title = u"After"}},
      {"the walk ends at a frame id that is not one; what came before stays",
       Id3Tag(3, 0,
              Cat({Id3Frame(3, "TIT2", Latin1("Kept")), Text("t!t2"), U32(4), U16(0), Latin1("abc"),
                   Id3Frame(3, "TPE1", Latin1("Lost"))})),
       {.title = u"Kept"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto tags = TagsOf(u"song.mp3", Cat({c.tag, AudioFrames(4)}));
    ASSERT_TRUE(tags);
    ExpectTags(*tags, c.want);
  }
}

TEST_F(Mp3Tags, GenreTexts) {
  const std::pair<std::string_view, std::u16string_view> cases[] = {
      {"(4)", u"Disco"},           {"(4)Eurodisco", u"Disco"},
      {"(200)Own", u"Own"},        {"((Bracketed)", u"(Bracketed)"},
      {"Eurodisco", u"Eurodisco"}, {"17", u"Rock"},
      {"150", u"Baroque"},         {"RX", u"Remix"},
      {"(CR)", u"Cover"},          {"(", u"("},
  };
  for (const auto& [text, genre] : cases) {
    SCOPED_TRACE(std::string(text));
    const auto tags = TagsOf(
        u"genre.mp3", Cat({Id3Tag(3, 0, Id3Frame(3, "TCON", Latin1(text))), AudioFrames(2)}));
    ASSERT_TRUE(tags);
    EXPECT_EQ(ToUtf8(Field(tags->genre)), ToUtf8(genre));
  }
}

TEST_F(Mp3Tags, Id3v1FillsWhatId3v2Lacks) {
  const Bytes v1 = Id3v1("V1 Title", "V1 Artist", "V1 Album", "2001", "V1 Comment", 5, 150);
  struct Case {
    const char* name;
    Bytes file;
    WantTags want;
  } cases[] = {
      {"ID3v1.1 alone",
       Cat({AudioFrames(3), v1}),
       {.title = u"V1 Title",
        .artist = u"V1 Artist",
        .album = u"V1 Album",
        .genre = u"Baroque",
        .comment = u"V1 Comment",
        .year = 2001,
        .trackNumber = 5}},
      {"ID3v1.0: the comment's last bytes are text, genre 255 is none",
       Cat({AudioFrames(3), Id3v1("T", "A", "B", "0000", std::string(30, 'c'), 0, 255)}),
       {.title = u"T", .artist = u"A", .album = u"B", .comment = FromUtf8(std::string(30, 'c'))}},
      {"ID3v2 wins field by field",
       Cat({Id3Tag(3, 0, Frames23({{"TIT2", Latin1("V2 Title")}, {"TRCK", Latin1("9/10")}})),
            AudioFrames(3), v1}),
       {.title = u"V2 Title",
        .artist = u"V1 Artist",
        .album = u"V1 Album",
        .genre = u"Baroque",
        .comment = u"V1 Comment",
        .year = 2001,
        .trackNumber = 9,
        .trackCount = 10}},
      {"a 2.4 tag with a footer at the start; junk before the first frame",
       Cat({Id3Tag(4, 0x10, Id3Frame(4, "TIT2", Latin1("Footed"))), Text("junk"), AudioFrames(3),
            v1}),
       {.title = u"Footed",
        .artist = u"V1 Artist",
        .album = u"V1 Album",
        .genre = u"Baroque",
        .comment = u"V1 Comment",
        .year = 2001,
        .trackNumber = 5}},
      {"an appended 2.4 tag found by its footer, before ID3v1",
       Cat({AudioFrames(3), Id3Tag(4, 0x10, Id3Frame(4, "TIT2", Latin1("Appended"))), v1}),
       {.title = u"Appended",
        .artist = u"V1 Artist",
        .album = u"V1 Album",
        .genre = u"Baroque",
        .comment = u"V1 Comment",
        .year = 2001,
        .trackNumber = 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto tags = TagsOf(u"v1.mp3", c.file);
    ASSERT_TRUE(tags);
    ExpectTags(*tags, c.want);
  }
}

TEST_F(Mp3Tags, TextsAreCutBetweenCharacters) {
  const std::u16string pair = u"\U0001F3B5";  // two units
  const std::u16string a253(253, u'a');
  struct Case {
    std::u16string title;
    std::u16string field;
  } cases[] = {
      {std::u16string(300, u'a'), std::u16string(255, u'a')},
      {a253 + u"a" + pair, a253 + u"a"},  // the pair would end at 256
      {a253 + pair + u"a", a253 + pair},
      // Surrogates without their partners stand for nothing: each becomes U+FFFD.
      {u"a\xD800"
       u"b\xDC00" +
           pair + u"\xDBFF",
       u"a\uFFFDb\uFFFD" + pair + u"\uFFFD"},
      {std::u16string(300, u'\xD8D8'), std::u16string(255, u'\xFFFD')},
  };
  for (const auto& c : cases) {
    const auto tags = TagsOf(
        u"long.mp3", Cat({Id3Tag(3, 0, Id3Frame(3, "TIT2", Utf16Bom(c.title))), AudioFrames(2)}));
    ASSERT_TRUE(tags);
    EXPECT_EQ(Field(tags->title), c.field);
    EXPECT_EQ(tags->title[255], 0);
  }
}

// 1152 samples a frame at 44.1 kHz.
TEST_F(Mp3Tags, ExactDurationFromTheInfoFrameOrTheFrames) {
  struct Case {
    const char* name;
    Bytes file;
    std::uint32_t durationMs, delay, padding;
  } cases[] = {
      // 40 frames walked: 46080 samples, 1044.9 ms.
      {"frames walked", AudioFrames(40), 1045, 0, 0},
      {"frames walked from the first header that the next one confirms, past junk",
       Cat({Text("junk"), InfoFrame("Info", std::nullopt, true, 576, 1152), AudioFrames(40)}), 1006,
       576, 1152},
      // The Info frame's count, not the 5 frames the file holds, less delay and padding:
      // 1000 * 1152 - 576 - 1000 = 1150424 samples.
      {"Info frame with LAME's delay and padding",
       Cat({InfoFrame("Info", 1000, true, 576, 1000), AudioFrames(5)}), 26087, 576, 1000},
      {"Xing frame without LAME", Cat({InfoFrame("Xing", 100, false), AudioFrames(5)}), 2612, 0, 0},
      // Without a count the Info frame is not counted as audio.
      {"Info frame without a count",
       Cat({InfoFrame("Info", std::nullopt, true, 576, 1152), AudioFrames(40)}), 1006, 576, 1152},
      // The inspection counts the cut frame: 417 bytes at 128 kbit/s.
      {"a file of one cut frame keeps the inspection's duration", Cat({U32(kFrame128), Zeros(96)}),
       26, 0, 0},
      {"a frame cut by the end of the file is not counted",
       Cat({AudioFrames(40), U32(kFrame128), Zeros(96)}), 1045, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto tags = TagsOf(u"length.mp3", c.file);
    ASSERT_TRUE(tags);
    EXPECT_EQ(tags->durationMs, c.durationMs);
    EXPECT_EQ(tags->encoderDelay, c.delay);
    EXPECT_EQ(tags->encoderPadding, c.padding);
    EXPECT_EQ(tags->mediaKind, static_cast<std::uint32_t>(QO_MEDIA_KIND_MUSIC));
  }
}

Bytes LittleEndian32(std::uint32_t value) {
  return U8({static_cast<int>(value & 0xFF), static_cast<int>(value >> 8 & 0xFF),
             static_cast<int>(value >> 16 & 0xFF), static_cast<int>(value >> 24 & 0xFF)});
}

// An APE tag with its header and footer around one binary item holding `value`.
Bytes ApeTag(const Bytes& value) {
  const Bytes item = Cat({LittleEndian32(static_cast<std::uint32_t>(value.size())),
                          LittleEndian32(2), Text("Junk"), U8({0}), value});
  const auto block = [&](std::uint32_t flags) {
    return Cat({Text("APETAGEX"), LittleEndian32(2000),
                LittleEndian32(static_cast<std::uint32_t>(item.size() + 32)), LittleEndian32(1),
                LittleEndian32(flags), Zeros(8)});
  };
  return Cat({block(0xA0000000), item, block(0x80000000)});
}

// 116 frames of 1152 samples at 44.1 kHz play 3030 ms. KvGetFileDuration keeps the rule that
// hosts of the first exports rely on: its walk ends at the first bytes that are not a frame, and
// it times each frame by its bytes and bit rate (26.06 ms here).
TEST_F(Mp3Tags, ExactDurationWalksOnPastGapsAndTags) {
  // Tags whose contents look like frames of the stream: the walk must take them whole.
  const Bytes framesInside = AudioFrames(3);
  const Bytes id3v2 = Id3Tag(3, 0, Cat({Id3Frame(3, "TIT2", Latin1("Second")), framesInside}));
  const Bytes id3v1 = Id3v1("Second", "", "", "", "", 0, 255);
  struct Case {
    const char* name;
    Bytes file;
    std::uint32_t durationMs;
    std::int32_t inspectionMs;
  } cases[] = {
      {"two zero bytes between frames 58 and 59", Cat({AudioFrames(58), Zeros(2), AudioFrames(58)}),
       3030, 1512},
      {"two streams joined over an ID3v2 tag", Cat({AudioFrames(116), id3v2, AudioFrames(116)}),
       6060, 3023},
      {"two streams joined over an ID3v1 block", Cat({AudioFrames(116), id3v1, AudioFrames(116)}),
       6060, 3023},
      {"two streams joined over an APE tag",
       Cat({AudioFrames(116), ApeTag(framesInside), AudioFrames(116)}), 6060, 3023},
      // The inspection takes the lone header after the tag and counts its frame.
      {"a header right after the tag that the next one does not confirm",
       Cat({id3v2, U32(kFrame128), Zeros(500), AudioFrames(40)}), 1045, 26},
      {"a gap of 60 KiB is searched", Cat({AudioFrames(40), Zeros(60 * 1024), AudioFrames(40)}),
       2090, 1042},
      {"a gap of 64 KiB ends the walk", Cat({AudioFrames(40), Zeros(64 * 1024), AudioFrames(40)}),
       1045, 1042},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = Put(u"gaps.mp3", c.file);
    const auto tags = TagsAt(path);
    ASSERT_TRUE(tags);
    EXPECT_EQ(tags->durationMs, c.durationMs);
    EXPECT_EQ(KvGetFileDuration(reinterpret_cast<const QoChar*>(path.c_str())), c.inspectionMs);
  }
}

TEST(TagText, NumbersAndGaplessInfo) {
  using halyard::media::LeadingNumber;
  using halyard::media::ParseNumberPair;
  EXPECT_EQ(LeadingNumber(u" 42abc"), 42);
  EXPECT_EQ(LeadingNumber(u"abc"), std::nullopt);
  EXPECT_EQ(LeadingNumber(u"99999999999"), 2147483647);
  const auto pair = ParseNumberPair(u"3/12");
  EXPECT_EQ(pair.number, 3);
  EXPECT_EQ(pair.count, 12);
  EXPECT_EQ(ParseNumberPair(u"/12").number, std::nullopt);
  EXPECT_EQ(ParseNumberPair(u"/12").count, 12);
  EXPECT_EQ(ParseNumberPair(u"7").count, std::nullopt);
  const auto gapless =
      halyard::media::ParseGaplessInfo(u" 00000000 00000840 000001CA 00000000003F31F6");
  ASSERT_TRUE(gapless);
  EXPECT_EQ(gapless->delay, 0x840u);
  EXPECT_EQ(gapless->padding, 0x1CAu);
  EXPECT_FALSE(halyard::media::ParseGaplessInfo(u" 00000000 00000840"));
}

}  // namespace
}  // namespace halyard::test::media
