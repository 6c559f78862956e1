// The files of tests/data (made by tests/data/make-media.sh), inspected through the export. The
// expected figures were worked out from each file's frame headers and boxes by hand and by a
// separate script, not by running this code.
#include <gtest/gtest.h>

#include <cstring>

#include "Qo_Halyard.h"
#include "media/codes.h"
#include "media/mp3/mp3_parser.h"
#include "media/mp4/mp4_parser.h"
#include "media_test.h"
#include "support/log_capture.h"
#include "text/utf8.h"

namespace halyard::test::media {
namespace {

using halyard::ByteOrder;
using halyard::FourCc;

struct Expected {
  const char* name;
  MediaInfo info;
};

MediaInfo Mp3Info(std::uint32_t size, std::uint32_t ms, std::uint32_t rate, std::uint32_t channels,
                  std::uint32_t vbr, std::uint32_t bitRate, std::uint32_t peak) {
  MediaInfo info{};
  info.fileType = FourCc("MP3 ", ByteOrder::LittleEndian);
  info.fileSize = size;
  info.durationMs = ms;
  info.hasAudio = 1;
  info.sampleRate = rate;
  info.channels = channels;
  info.audioCodec = FourCc("MP3 ", ByteOrder::LittleEndian);
  info.isVbr = vbr;
  info.audioBitRate = bitRate;
  info.maxBitRate = peak;
  info.audioDuration = ms;
  return info;
}

// Every AAC track here: 44.1 kHz, 2 channels in the sample entry.
MediaInfo Mp4Info(const char (&type)[5], std::uint32_t size, std::uint32_t ms, std::uint32_t total,
                  std::uint32_t audioBitRate, std::uint32_t audioDuration) {
  MediaInfo info{};
  info.fileType = FourCc(type, ByteOrder::LittleEndian);
  info.fileSize = size;
  info.durationMs = ms;
  info.totalBitRate = total;
  info.hasAudio = 1;
  info.sampleRate = 44100;
  info.channels = 2;
  info.audioCodec = FourCc("AAC ", ByteOrder::LittleEndian);
  info.audioBitRate = audioBitRate;
  info.audioDuration = audioDuration;
  return info;
}

MediaInfo WithVideo(MediaInfo info, const char (&codec)[5], std::uint32_t width,
                    std::uint32_t height, std::int32_t bitRate, std::uint32_t frames,
                    double frameRate, std::uint32_t duration) {
  info.hasVideo = 1;
  info.videoCodec = FourCc(codec, ByteOrder::LittleEndian);
  info.width = width;
  info.height = height;
  info.videoBitRate = bitRate;
  info.videoFrameCount = frames;
  info.frameRate = frameRate;
  info.videoDuration = duration;
  return info;
}

const Expected kFiles[] = {
    // 117 frames of 417/418 bytes including the Info frame; the ID3v1 tag ends the walk.
    {"cbr128-stereo-id3v1.mp3", Mp3Info(49028, 3056, 44100, 2, 0, 128000, 0)},
    // 116 frames, no Info frame, no tag.
    {"cbr128-stereo-plain.mp3", Mp3Info(48483, 3030, 44100, 2, 0, 128000, 0)},
    {"cbr64-mono.mp3", Mp3Info(24449, 3056, 44100, 1, 0, 64000, 0)},
    // 118 frames of 208/209 bytes: coefficient 72.
    {"mpeg2-22050.mp3", Mp3Info(24658, 3082, 22050, 2, 0, 64000, 0)},
    // 117 frames from 32 to 224 kbit/s (the Xing frame included) after a 134-byte ID3v2 tag.
    {"vbr-joint-id3v2.mp3", Mp3Info(19229, 3043, 44100, 2, 1, 50208, 224000)},
    // mdat before moov; edts in the trak. 24156 bytes of media data in 3 s.
    {"aac-stereo.m4a", Mp4Info("M4A ", 25450, 3000, 64416, 64000, 3000)},
    // Mono AAC, but the sample entry says 2 channels.
    {"aac-mono-faststart.m4a", Mp4Info("M4A ", 25769, 3000, 65267, 64765, 3000)},
    // mvhd 1000/2021; video 12800/512 = 25 frame/s, no esds: 83879 - 64000.
    {"h264-aac-faststart.mp4", WithVideo(Mp4Info("MP4 ", 23940, 2021, 83879, 64000, 2021), "H264",
                                         160, 120, 19879, 50, 25.0, 2000)},
    // mdat first, iods in moov, movie time scale 600: 1213 / 600 s; video 30000/1001.
    {"h264-aac-ntsc-moov-last.mp4", WithVideo(Mp4Info("MP4 ", 25113, 2022, 87062, 64000, 1213),
                                              "H264", 176, 144, 23062, 60, 30000.0 / 1001.0, 1202)},
    // MPEG-4 Visual: its esds gives the video bit rate.
    {"mpeg4-aac.m4v", WithVideo(Mp4Info("M4V ", 27009, 2021, 98189, 64000, 2021), "XVID", 128, 96,
                                200000, 30, 15.0, 2000)},
};

class RealFiles : public MediaTest {
 protected:
  std::u16string Copy(const char* name) {
    const Bytes bytes = DataFile(name);
    EXPECT_FALSE(bytes.empty()) << name << " not found in " << HALYARD_TEST_DATA;
    return Put(FromUtf8(name), bytes);
  }
};

TEST_F(RealFiles, EachFileGivesItsRecord) {
  LogCapture log;
  for (const auto& file : kFiles) {
    const auto path = Copy(file.name);
    MediaInfo record{};
    ASSERT_EQ(KvGetFileInfo(reinterpret_cast<const QoChar*>(path.c_str()), &record), 1)
        << file.name;
    ExpectSameRecord(record, file.info, file.name);
  }
  EXPECT_EQ(log.Text(), u"");
}

// The read-ahead buffer changes nothing: the smallest sizes make every read straddle its edge.
TEST_F(RealFiles, TinyReadAheadGivesTheSameRecords) {
  for (const std::uint32_t readAhead : {1u, 3u, 17u}) {
    for (const auto& file : kFiles) {
      const auto path = Copy(file.name);
      const bool mp3 = std::strstr(file.name, ".mp3") != nullptr;
      halyard::media::Mp3Parser mp3Parser(readAhead);
      halyard::media::Mp4Parser mp4Parser(readAhead);
      halyard::media::FileParser& parser =
          mp3 ? static_cast<halyard::media::FileParser&>(mp3Parser) : mp4Parser;
      ASSERT_EQ(parser.Parse(path.c_str()), 1) << file.name << " at " << readAhead;
      MediaInfo record{};
      ASSERT_EQ(parser.GetInfo(&record), 1);
      record.fileType = file.info.fileType;  // the dispatcher's part
      ExpectSameRecord(record, file.info, file.name);
    }
  }
}

}  // namespace
}  // namespace halyard::test::media
