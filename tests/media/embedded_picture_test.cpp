// The pictures inside media files, read through ReadPicture from a file on the drive: which
// picture of an ID3v2 tag or a covr item is taken, in every tag version and layout the readers
// walk; what they refuse; and the pictures that ffmpeg and mutagen embed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "artwork/picture_source.h"
#include "media_test.h"
#include "support/picture_files.h"
#include "tag_bytes.h"

namespace halyard::test::media {
namespace {

namespace fs = std::filesystem;
using halyard::artwork::kMaxPictureBytes;
using halyard::artwork::PictureFault;
using halyard::artwork::PictureReading;
using halyard::artwork::ReadPicture;

// A small PNG that says which it is: a 2 x 1 grey picture of `shade`.
Bytes Shade(int shade) {
  return EncodePng(SolidPicture(2, 1, {static_cast<std::uint8_t>(shade)}));
}

// APIC: encoding, MIME type, picture type, description, the picture.
Bytes Apic(int type, const Bytes& picture, const Bytes& description = Text("")) {
  return Cat({U8({0}), Text("image/png"), U8({0, type}), description, U8({0}), picture});
}

// A picture's shade, or -1 when none was read; the fault goes to `fault`.
int ShadeOf(const PictureReading& reading, PictureFault* fault = nullptr) {
  if (fault != nullptr) *fault = reading.fault;
  if (!reading.picture || reading.picture->samples.empty()) return -1;
  return reading.picture->samples[0];
}

class EmbeddedPictures : public MediaTest {
 protected:
  PictureReading Read(std::u16string_view name, const Bytes& bytes) {
    return ReadPicture(Put(name, bytes).c_str());
  }
};

TEST_F(EmbeddedPictures, TheFrontCoverOfAnId3v2TagFirstElseTheFirstPicture) {
  const Bytes audio = AudioFrames(3);
  const Bytes utf16Description = Cat({U8({0xFF, 0xFE, 0xC4, 0x00})});  // "Ä", then the pair
  struct Case {
    const char* name;
    Bytes file;
    int shade;
  };
  const Case cases[] = {
      {"2.3, the front cover second",
       Cat({Id3Tag(3, 0,
                   Cat({Id3Frame(3, "TIT2", Cat({U8({0}), Text("t")})),
                        Id3Frame(3, "APIC", Apic(0, Shade(10))),
                        Id3Frame(3, "APIC", Apic(3, Shade(20)))})),
            audio}),
       20},
      {"2.3, no front cover",
       Cat({Id3Tag(3, 0,
                   Cat({Id3Frame(3, "APIC", Apic(4, Shade(30))),
                        Id3Frame(3, "APIC", Apic(5, Shade(40)))})),
            audio}),
       30},
      {"2.4, two front covers",
       Cat({Id3Tag(4, 0,
                   Cat({Id3Frame(4, "APIC", Apic(3, Shade(50))),
                        Id3Frame(4, "APIC", Apic(3, Shade(60)))})),
            audio}),
       50},
      // UTF-16 descriptions end with a pair of zero bytes, the first of which may belong to
      // the last character.
      {"2.3, a UTF-16 description",
       Cat({Id3Tag(3, 0,
                   Id3Frame(3, "APIC",
                            Cat({U8({1}), Text("image/png"), U8({0, 3}), utf16Description,
                                 U8({0, 0}), Shade(70)}))),
            audio}),
       70},
      // 2.2: a three-letter image format instead of the MIME type.
      {"2.2 PIC",
       Cat({Id3Tag(2, 0,
                   Cat({Id3Frame(
                       2, "PIC",
                       Cat({U8({0}), Text("PNG"), U8({3}), Text("d"), U8({0}), Shade(80)}))})),
            audio}),
       80},
      {"2.3, unsynchronised",
       Cat({Id3Tag(3, 0x80, Unsynchronise(Id3Frame(3, "APIC", Apic(3, Shade(0xFF))))), audio}),
       0xFF},
      {"2.4, appended with a footer",
       Cat({audio, Id3Tag(4, 0x10, Id3Frame(4, "APIC", Apic(3, Shade(90))))}), 90},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PictureFault fault{};
    EXPECT_EQ(ShadeOf(Read(u"song.mp3", c.file), &fault), c.shade)
        << halyard::artwork::PictureFaultName(fault);
  }
}

TEST_F(EmbeddedPictures, TheFirstPictureOfAnMp4CoverItem) {
  const Bytes covers = Box("covr", {Box("data", {U32(14), U32(0), Shade(11)}),
                                    Box("data", {U32(14), U32(0), Shade(22)})});
  EXPECT_EQ(ShadeOf(Read(u"song.m4a", Mp4Audio(Udta(Cat({TextItem("\xA9nam", "t"), covers}))))),
            11);
  // Found by its ftyp box whatever the file is called.
  EXPECT_EQ(ShadeOf(Read(u"song.bin", Mp4Audio(Udta(covers)))), 11);
}

TEST_F(EmbeddedPictures, RefusesWhatHoldsNoPictureItCanRead) {
  const Bytes audio = AudioFrames(3);
  Bytes huge = Shade(1);  // a PNG's start, and more bytes than any picture may have
  huge.resize(kMaxPictureBytes + 1);
  Bytes cut = Shade(1);
  cut.resize(cut.size() - 20);
  struct Case {
    const char* name;
    std::u16string file;
    Bytes bytes;
    PictureFault fault;
  };
  const Case cases[] = {
      {"an MP3 without a picture", u"a.mp3",
       Cat({Id3Tag(3, 0, Id3Frame(3, "TIT2", Cat({U8({0}), Text("t")}))), audio}),
       PictureFault::NoPicture},
      {"an MP3 without tags", u"b.mp3", audio, PictureFault::NoPicture},
      {"an MP4 without covr", u"c.m4a", Mp4Audio(Udta(TextItem("\xA9nam", "t"))),
       PictureFault::NoPicture},
      {"an APIC cut by the tag's end", u"d.mp3",
       Cat({Id3Tag(3, 0, Id3Frame(3, "APIC", Apic(3, cut))), audio}), PictureFault::Damaged},
      {"an APIC larger than 32 MiB", u"e.mp3",
       Cat({Id3Tag(3, 0, Id3Frame(3, "APIC", Apic(3, huge))), audio}), PictureFault::TooLarge},
      {"a covr larger than 32 MiB", u"f.m4a",
       Mp4Audio(Udta(Box("covr", {Box("data", {U32(14), U32(0), huge})}))), PictureFault::TooLarge},
      {"a PNG file larger than 32 MiB", u"g.png", huge, PictureFault::TooLarge},
      {"text", u"h.txt", Text("not a picture at all"), PictureFault::NoPicture},
      {"an empty file", u"i.jpg", {}, PictureFault::NoPicture},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PictureFault fault{};
    EXPECT_EQ(ShadeOf(Read(c.file, c.bytes), &fault), -1);
    EXPECT_EQ(fault, c.fault) << halyard::artwork::PictureFaultName(fault);
  }
  PictureFault fault{};
  EXPECT_EQ(ShadeOf(ReadPicture((root + u"absent.png").c_str()), &fault), -1);
  EXPECT_EQ(fault, PictureFault::Unreadable);
  // A picture file read as itself.
  EXPECT_EQ(ShadeOf(Read(u"cover.png", Shade(123))), 123);
}

// Files the tools write: ffmpeg's attached picture in an MP3 and an M4A, mutagen's APIC frames
// and covr item. They run natively; elsewhere these are skipped.
class ToolEmbeddedPictures : public EmbeddedPictures {
 protected:
  void SetUp() override {
    folder_ =
        fs::temp_directory_path() /
        ("halyard-pictures-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  std::string In(const std::string& name) const { return (folder_ / name).string(); }
  static bool Shell(const std::string& command) {
#ifdef _WIN32
    (void)command;
    return false;
#else
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
#endif
  }
  void Write(const std::string& name, const Bytes& bytes) {
    std::FILE* file = std::fopen(In(name).c_str(), "wb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    std::fclose(file);
  }
  // The picture of the file the tool wrote, put on the drive under its own name.
  int ShadeOfWritten(const std::string& name) {
    const Bytes bytes = FileBytes(In(name));
    EXPECT_FALSE(bytes.empty()) << name;
    PictureFault fault{};
    const int shade = ShadeOf(Read(FromUtf8(name), bytes), &fault);
    EXPECT_NE(shade, -1) << name << ": " << halyard::artwork::PictureFaultName(fault);
    return shade;
  }

  fs::path folder_;
};

TEST_F(ToolEmbeddedPictures, EmbeddedByFfmpeg) {
  if (!Shell("ffmpeg -version")) GTEST_SKIP() << "ffmpeg is not installed";
  Write("cover.png", Shade(77));
  const std::string ffmpeg = "ffmpeg -nostdin -v error -y -f lavfi -i sine=duration=1 -i '" +
                             In("cover.png") + "' -map 0 -map 1 -c:v copy ";
  ASSERT_TRUE(Shell(ffmpeg + "-c:a libmp3lame -b:a 64k -id3v2_version 3 " +
                    "-metadata:s:v comment='Cover (front)' '" + In("ffmpeg.mp3") + "'"));
  ASSERT_TRUE(Shell(ffmpeg + "-c:a aac -b:a 64k -disposition:v attached_pic -f ipod '" +
                    In("ffmpeg.m4a") + "'"));
  EXPECT_EQ(ShadeOfWritten("ffmpeg.mp3"), 77);
  EXPECT_EQ(ShadeOfWritten("ffmpeg.m4a"), 77);
}

TEST_F(ToolEmbeddedPictures, EmbeddedByMutagen) {
  const std::string python =
      Shell("/usr/bin/python3 -c 'import mutagen'") ? "/usr/bin/python3" : "python3";
  if (!Shell(python + " -c 'import mutagen'")) GTEST_SKIP() << "mutagen is not installed";
  Write("first.png", Shade(33));
  Write("second.png", Shade(44));
  ASSERT_TRUE(Shell(python + " " HALYARD_TEST_SOURCE "/media/embed_pictures.py '" +
                    folder_.string() + "' '" + TestDataPath("cbr128-stereo-plain.mp3") + "' '" +
                    TestDataPath("aac-stereo.m4a") + "' '" + In("first.png") + "' '" +
                    In("second.png") + "'"));
  EXPECT_EQ(ShadeOfWritten("mutagen-apic.mp3"), 44);  // the front cover, written second
  EXPECT_EQ(ShadeOfWritten("mutagen-covr.m4a"), 33);  // the first of the item
}

}  // namespace
}  // namespace halyard::test::media
