// Every file of tests/data against ffprobe, an independent reader. Runs where ffprobe is
// installed (CI installs ffmpeg); elsewhere it is skipped.
//
// Where the two disagree in principle, the test says so and checks the known difference
// instead of skipping the figure:
// - MP3 duration: the frame walk counts every frame, the Info/Xing frame that LAME puts first
//   included, while ffprobe takes the audio frame count from that Info/Xing frame. So for files
//   with one, the walk is one frame (1152 samples, 576 for MPEG 2) longer.
// - AAC channels: the record takes the sample entry's channel count, ffprobe the decoder's
//   configuration; ffmpeg writes 2 into the entry of a mono stream.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Qo_Halyard.h"
#include "media/codes.h"
#include "media_test.h"
#include "text/utf8.h"

namespace halyard::test::media {
namespace {

using halyard::ByteOrder;
using halyard::FourCc;

struct DataFileFacts {
  const char* name;
  std::uint32_t infoFrameSamples;  // samples of a leading Info/Xing frame, 0 without one
  bool monoAacInStereoEntry;
};

const DataFileFacts kDataFiles[] = {
    {"cbr128-stereo-id3v1.mp3", 1152, false},  {"cbr128-stereo-plain.mp3", 0, false},
    {"cbr64-mono.mp3", 1152, false},           {"mpeg2-22050.mp3", 576, false},
    {"vbr-joint-id3v2.mp3", 1152, false},      {"aac-stereo.m4a", 0, false},
    {"aac-mono-faststart.m4a", 0, true},       {"h264-aac-faststart.mp4", 0, false},
    {"h264-aac-ntsc-moov-last.mp4", 0, false}, {"mpeg4-aac.m4v", 0, false},
};

using Fields = std::map<std::string, std::string>;

struct Probe {
  std::vector<Fields> streams;
  Fields format;
};

// "stream|codec_name=aac|...|channels=2" lines, then "format|duration=3.000000".
std::optional<Probe> RunFfprobe(const std::string& path) {
#ifdef _WIN32
  (void)path;
  return std::nullopt;
#else
  const std::string command =
      "ffprobe -v error -show_entries "
      "stream=codec_type,codec_name,sample_rate,channels,width,height,r_frame_rate:"
      "format=duration -of compact '" +
      path + "' 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string output;
  char chunk[512];
  while (std::fgets(chunk, sizeof chunk, pipe) != nullptr) output += chunk;
  if (::pclose(pipe) != 0 || output.empty()) return std::nullopt;
  Probe probe;
  std::size_t start = 0;
  while (start < output.size()) {
    std::size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    const std::string line = output.substr(start, end - start);
    start = end + 1;
    Fields fields;
    std::size_t at = line.find('|');
    const std::string kind = line.substr(0, at);
    while (at != std::string::npos) {
      const std::size_t next = line.find('|', at + 1);
      const std::string pair = line.substr(at + 1, next - at - 1);
      const std::size_t equals = pair.find('=');
      if (equals != std::string::npos) fields[pair.substr(0, equals)] = pair.substr(equals + 1);
      at = next;
    }
    if (kind == "stream") probe.streams.push_back(fields);
    if (kind == "format") probe.format = fields;
  }
  return probe;
#endif
}

bool FfprobeAvailable() {
#ifdef _WIN32
  return false;
#else
  return std::system("ffprobe -version >/dev/null 2>&1") == 0;
#endif
}

double Rational(const std::string& text) {
  const std::size_t slash = text.find('/');
  if (slash == std::string::npos) return std::stod(text);
  const double denominator = std::stod(text.substr(slash + 1));
  return denominator == 0 ? 0.0 : std::stod(text.substr(0, slash)) / denominator;
}

std::uint32_t CodeOf(const std::string& codecName) {
  if (codecName == "mp3") return FourCc("MP3 ", ByteOrder::LittleEndian);
  if (codecName == "aac") return FourCc("AAC ", ByteOrder::LittleEndian);
  if (codecName == "h264") return FourCc("H264", ByteOrder::LittleEndian);
  if (codecName == "mpeg4") return FourCc("XVID", ByteOrder::LittleEndian);
  if (codecName == "h263") return FourCc("H263", ByteOrder::LittleEndian);
  return 0;
}

std::string DataPath(const char* name) {
  return std::string(HALYARD_TEST_DATA) + "/" + name;
}

class FfprobeCrossCheck : public MediaTest {};

TEST_F(FfprobeCrossCheck, EveryMediaFileOfTheDataFolderIsListed) {
  if (!FfprobeAvailable()) GTEST_SKIP() << "ffprobe is not installed";
  std::set<std::string> listed;
  for (const auto& file : kDataFiles) listed.insert(file.name);
  for (const auto& entry : std::filesystem::directory_iterator(HALYARD_TEST_DATA)) {
    const std::string name = entry.path().filename().string();
    const std::string extension = entry.path().extension().string();
    // The script, a database, and the folder of pictures.
    if (extension == ".sh" || extension == ".itdb" || !entry.is_regular_file()) continue;
    EXPECT_TRUE(listed.count(name) == 1) << name << " is not cross-checked";
  }
}

TEST_F(FfprobeCrossCheck, FiguresAgreeWithFfprobe) {
  if (!FfprobeAvailable()) GTEST_SKIP() << "ffprobe is not installed";
  for (const auto& file : kDataFiles) {
    SCOPED_TRACE(file.name);
    const auto probe = RunFfprobe(DataPath(file.name));
    ASSERT_TRUE(probe) << "ffprobe could not read it";
    const auto path = Put(FromUtf8(file.name), DataFile(file.name));
    MediaInfo info{};
    ASSERT_EQ(KvGetFileInfo(reinterpret_cast<const QoChar*>(path.c_str()), &info), 1);

    bool sawAudio = false;
    bool sawVideo = false;
    for (const Fields& stream : probe->streams) {
      const std::string type = stream.at("codec_type");
      if (type == "audio" && !sawAudio) {
        sawAudio = true;
        EXPECT_EQ(info.audioCodec, CodeOf(stream.at("codec_name")));
        EXPECT_EQ(info.sampleRate, std::stoul(stream.at("sample_rate")));
        const unsigned long channels = std::stoul(stream.at("channels"));
        if (file.monoAacInStereoEntry) {
          ASSERT_EQ(channels, 1u) << "the file is no longer the mono case";
          EXPECT_EQ(info.channels, 2u) << "the sample entry's count, not the decoder's";
        } else {
          EXPECT_EQ(info.channels, channels);
        }
      }
      if (type == "video" && !sawVideo) {
        sawVideo = true;
        EXPECT_EQ(info.videoCodec, CodeOf(stream.at("codec_name")));
        EXPECT_EQ(info.width, std::stoul(stream.at("width")));
        EXPECT_EQ(info.height, std::stoul(stream.at("height")));
        EXPECT_NEAR(info.frameRate, Rational(stream.at("r_frame_rate")), 1e-9);
      }
    }
    EXPECT_EQ(info.hasAudio, sawAudio ? 1u : 0u);
    EXPECT_EQ(info.hasVideo, sawVideo ? 1u : 0u);

    double seconds = std::stod(probe->format.at("duration"));
    if (file.infoFrameSamples != 0) {
      seconds += static_cast<double>(file.infoFrameSamples) / info.sampleRate;
    }
    EXPECT_NEAR(info.durationMs, seconds * 1000.0, seconds * 10.0) << "within 1%";
  }
}

}  // namespace
}  // namespace halyard::test::media
