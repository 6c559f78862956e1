// Files that independent tools write, read back through KvGetFileTags: tags written by ffmpeg
// and by mutagen in each ID3v2 version and text encoding and as MP4 items, and the exact
// duration of LAME and AAC files against the samples ffmpeg decodes from them. The tools run
// natively (CI installs ffmpeg, lame and python3-mutagen); where they are missing, and under
// Wine, these tests are skipped.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/test_data.h"
#include "tags_test.h"

namespace halyard::test::media {
namespace {

namespace fs = std::filesystem;

bool Shell(const std::string& command) {
#ifdef _WIN32
  (void)command;
  return false;
#else
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
#endif
}

std::string Output(const std::string& command) {
  std::string output;
#ifndef _WIN32
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char chunk[4096];
  std::size_t count = 0;
  while ((count = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) output.append(chunk, count);
  ::pclose(pipe);
#else
  (void)command;
#endif
  return output;
}

const char* Python() {
  return Shell("/usr/bin/python3 -c 'import mutagen'") ? "/usr/bin/python3" : "python3";
}

class ToolWrittenTags : public TagsTest {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("halyard-tags-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  std::string In(const std::string& name) const { return (folder_ / name).string(); }

  // The export's record for the file at `path` on this machine.
  std::optional<MediaTags> TagsOfFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> chars((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    Bytes bytes(chars.size());
    for (std::size_t i = 0; i < chars.size(); ++i) bytes[i] = static_cast<std::byte>(chars[i]);
    EXPECT_FALSE(bytes.empty()) << path;
    return TagsOf(FromUtf8(fs::path(path).filename().string()), bytes);
  }

  fs::path folder_;
};

const char* const kFfmpeg = "ffmpeg -nostdin -v error -y";

TEST_F(ToolWrittenTags, WrittenByFfmpeg) {
  if (!Shell("ffmpeg -version")) GTEST_SKIP() << "ffmpeg is not installed";
  const std::string metadata =
      " -metadata title='Title' -metadata artist='Ärtist' -metadata album='Album'"
      " -metadata album_artist='Album Artist' -metadata genre='Jazz' -metadata composer='Composer'"
      " -metadata comment='Comment' -metadata date=2009 -metadata track=3/9 -metadata disc=1/2 ";
  const WantTags want = {u"Title",
                         u"\u00C4rtist",
                         u"Album Artist",
                         u"Album",
                         u"Jazz",
                         u"Composer",
                         u"Comment",
                         {},
                         {},
                         {},
                         2009,
                         3,
                         9,
                         1,
                         2};
  // ffmpeg writes an MP3's comment as a user text frame (TXXX "comment"), no comment frame.
  WantTags noComment = want;
  noComment.comment.clear();
  const std::string tone = " -f lavfi -i sine=frequency=440:duration=1 ";
  struct Case {
    const char* name;
    std::string arguments;
    const WantTags& want;
  } cases[] = {
      {"v23.mp3", tone + "-c:a libmp3lame -b:a 64k -id3v2_version 3", noComment},
      {"v24.mp3", tone + "-c:a libmp3lame -b:a 64k -id3v2_version 4", noComment},
      // ID3v1 holds the comment that ID3v2 lacks.
      {"v24-v1.mp3", tone + "-c:a libmp3lame -b:a 64k -id3v2_version 4 -write_id3v1 1", want},
      {"items.m4a", tone + "-c:a aac -b:a 64k -f ipod", want},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Shell(std::string(kFfmpeg) + c.arguments + metadata + "'" + In(c.name) + "'"));
    const auto tags = TagsOfFile(In(c.name));
    ASSERT_TRUE(tags);
    ExpectTags(*tags, c.want);
  }
}

// What tests/media/write_tagged.py writes into each file.
TEST_F(ToolWrittenTags, WrittenByMutagen) {
  if (!Shell(std::string(Python()) + " -c 'import mutagen'")) {
    GTEST_SKIP() << "mutagen (python3-mutagen) is not installed";
  }
  ASSERT_TRUE(Shell(std::string(Python()) + " " HALYARD_TEST_SOURCE "/media/write_tagged.py '" +
                    folder_.string() + "' '" + TestDataPath("cbr128-stereo-plain.mp3") + "' '" +
                    TestDataPath("aac-stereo.m4a") + "'"));
  const WantTags latin = {u"Title",
                          u"Artist",
                          u"Album Artist",
                          u"Album",
                          u"Rock",
                          u"Composer",
                          u"Comment",
                          u"Sort Title",
                          u"Sort Artist",
                          u"Sort Album",
                          1999,
                          3,
                          12,
                          1,
                          2,
                          120,
                          1};
  WantTags wide = latin;
  wide.title = u"T\u00EFtle \u266B";
  wide.artist = u"\u00C4rtist \U0001D11E";
  wide.album = u"Alb\u00FCm";
  wide.albumArtist = u"\u00C5lbum Artist";
  wide.composer = u"Comp\u00F6s\u00E9r";
  wide.comment = u"C\u00F6mment";
  // 2.3 has no separator between values: mutagen joins them with a slash there.
  WantTags latinJoined = latin;
  latinJoined.artist += u"/Second Artist";
  WantTags wideJoined = wide;
  wideJoined.artist += u"/Second Artist";
  const std::pair<const char*, WantTags> mp3s[] = {
      {"id3v23-latin1.mp3", latinJoined},
      {"id3v23-utf16.mp3", wideJoined},
      {"id3v24-utf16be.mp3", wide},
      {"id3v24-utf8.mp3", wide},
  };
  for (const auto& [name, want] : mp3s) {
    SCOPED_TRACE(name);
    const auto tags = TagsOfFile(In(name));
    ASSERT_TRUE(tags);
    ExpectTags(*tags, want);
  }
  const auto items = TagsOfFile(In("desktop-items.m4a"));
  ASSERT_TRUE(items);
  ExpectTags(*items, {u"T\u00EFtle \u266B", u"\u00C4rtist", u"Album Artist", u"Alb\u00FCm", u"Jazz",
                      u"Composer", u"Comment", u"Sort Title", u"Sort Artist", u"Sort Album", 2011,
                      4, 11, 2, 3, 128, 1});
  EXPECT_EQ(items->mediaKind, static_cast<std::uint32_t>(QO_MEDIA_KIND_AUDIOBOOK)) << "stik 2";
  EXPECT_EQ(items->encoderDelay, 0x840u) << "iTunSMPB wins over the file's edit";
  EXPECT_EQ(items->encoderPadding, 0x1CAu);
}

// ffmpeg decodes to 16-bit mono at the file's rate; its output's bytes are twice its samples.
// The decoder drops the delay and padding that the file states, as a player does.
std::uint64_t DecodedSamples(const std::string& path) {
  const std::string samples =
      Output(std::string(kFfmpeg) + " -i '" + path + "' -ac 1 -f s16le - | wc -c");
  return samples.empty() ? 0 : std::stoull(samples) / 2;
}

TEST_F(ToolWrittenTags, ExactDurationIsThatOfTheDecodedStream) {
  if (!Shell("ffmpeg -version") || !Shell("lame --version")) {
    GTEST_SKIP() << "ffmpeg or lame is not installed";
  }
  // 1.234 s: no whole number of frames, so delay and padding both show.
  const std::string wav = In("tone.wav");
  ASSERT_TRUE(Shell(std::string(kFfmpeg) +
                    " -f lavfi -i sine=frequency=440:sample_rate=44100:duration=1.234 -ac 2 '" +
                    wav + "'"));
  struct Case {
    const char* name;
    std::string command;
    std::uint32_t samplesPerFrame;
  } cases[] = {
      {"lame-cbr.mp3", "lame --quiet -b 128 --cbr '" + wav + "' '" + In("lame-cbr.mp3") + "'",
       1152},
      {"lame-vbr.mp3", "lame --quiet -V 4 '" + wav + "' '" + In("lame-vbr.mp3") + "'", 1152},
      {"lame-mpeg2.mp3",
       "lame --quiet --resample 22.05 -b 64 '" + wav + "' '" + In("lame-mpeg2.mp3") + "'", 576},
      {"aac.m4a",
       std::string(kFfmpeg) + " -i '" + wav + "' -c:a aac -b:a 96k -f ipod '" + In("aac.m4a") + "'",
       1024},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Shell(c.command));
    const auto tags = TagsOfFile(In(c.name));
    ASSERT_TRUE(tags);
    MediaInfo info{};
    const auto path = root + FromUtf8(c.name);
    ASSERT_EQ(KvGetFileInfo(reinterpret_cast<const QoChar*>(path.c_str()), &info), 1);
    const std::uint64_t samples = DecodedSamples(In(c.name));
    ASSERT_GT(samples, 0u);
    const double decodedMs = static_cast<double>(samples) * 1000.0 / info.sampleRate;
    const double frameMs = c.samplesPerFrame * 1000.0 / info.sampleRate;
    EXPECT_NEAR(tags->durationMs, decodedMs, frameMs);
    EXPECT_NEAR(tags->durationMs, 1234.0, frameMs) << "the source's length";
    EXPECT_GT(tags->encoderDelay, 0u);
  }
}

}  // namespace
}  // namespace halyard::test::media
