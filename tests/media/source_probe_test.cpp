// One open file read for everything a caller asks of it: the record, the tags and the picture
// come out the same in any order, each as it comes when read alone.
#include "media/source_probe.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <span>
#include <string>

#include "media/embedded_picture.h"
#include "media/inspect.h"
#include "media/mp4/mp4_parser.h"
#include "media_test.h"
#include "support/fault_platform.h"
#include "support/installed_platform.h"

namespace halyard::test::media {
namespace {

using halyard::media::SourceProbe;

enum class Step { Info, Tags, Picture };

// An empty field means that the step was not asked for or gave nothing; `opens` stays 0 when the
// probe could not open the path.
struct Reading {
  std::optional<MediaInfo> info;
  std::optional<MediaTags> tags;
  std::optional<halyard::media::EmbeddedPicture> picture;
  int opens = 0;
};

// Runs the steps on a single SourceProbe, so each one starts from whatever state and file position
// the step before left behind. Counting the OpenFile calls shows whether any step opened the file
// again.
Reading ProbeInOrder(const std::u16string& path, std::span<const Step> order) {
  // Declared outside the inner block because its count is read after the probe and the installed
  // platform are gone.
  platform::FaultPlatform counter(platform::Native());
  Reading reading;
  {
    // Must come before the probe, so that the counter is in place for its open and, as locals are
    // destroyed in reverse order, until the probe is gone.
    const test::InstalledPlatform installed(counter);
    SourceProbe probe;
    if (!probe.Open(path.c_str())) return reading;
    for (const Step step : order) {
      if (step == Step::Info) reading.info = probe.Info();
      if (step == Step::Picture) reading.picture = probe.ReadPicture(1 << 20);
      if (step == Step::Tags) {
        MediaTags tags{};
        tags.structSize = sizeof tags;
        if (probe.ReadTags(tags)) reading.tags = tags;
      }
    }
  }
  reading.opens = counter.Calls(platform::Operation::OpenFile);
  return reading;
}

// The record as KvGetFileInfo gives it, an audiobook's as the MP4 parser's.
std::optional<MediaInfo> InspectedAlone(const std::u16string& path, bool audiobook) {
  MediaInfo info{};
  if (audiobook) {
    halyard::media::Mp4Parser parser;
    if (parser.Parse(path.c_str()) == 0 || parser.GetInfo(&info) == 0) return std::nullopt;
    return info;
  }
  if (halyard::media::GetFileInfo(path.c_str(), &info) != 1) return std::nullopt;
  return info;
}

// Compares whole records byte by byte, so whatever lies after a text's terminator counts as well.
void ExpectSameTags(const std::optional<MediaTags>& actual, const std::optional<MediaTags>& want) {
  ASSERT_EQ(actual.has_value(), want.has_value());
  if (actual) {
    EXPECT_EQ(std::memcmp(&*actual, &*want, sizeof(MediaTags)), 0);
  }
}

void ExpectSamePicture(const std::optional<halyard::media::EmbeddedPicture>& actual,
                       const std::optional<halyard::media::EmbeddedPicture>& want) {
  // A failed ASSERT leaves only this helper; the caller goes on with its next check.
  ASSERT_EQ(actual.has_value(), want.has_value());
  if (!actual) return;
  EXPECT_EQ(actual->size, want->size);
  EXPECT_EQ(actual->bytes, want->bytes);
}

TEST_F(MediaTest, OneProbeGivesTheRecordTagsAndPictureInAnyOrderFromOneOpen) {
  // An ID3v2 tag with a picture before the frames of a tests/data file, so that each order moves
  // the position through a tag, the frames and the end of the file.
  const Bytes picture = Cat({U8({0x89}), Text("PNG"), Zeros(60)});
  // In ID3v2.3 order: text encoding 0, the MIME type and its terminator, picture type 3, an empty
  // description, then the image. That is 1 + 9 + 3 + 64 = 77 bytes, or 87 with the 10-byte frame
  // header.
  const Bytes apic = Cat({U8({0}), Text("image/png"), U8({0, 3, 0}), picture});
  const Bytes apicFrame =
      Cat({Text("APIC"), U32(static_cast<std::uint32_t>(apic.size())), U8({0, 0}), apic});
  const Bytes pictureTag = Cat(
      {Text("ID3"), U8({3, 0, 0}), U8({0, 0, 0, static_cast<int>(apicFrame.size())}), apicFrame});
  // The tag header holds its size in four bytes of 7 bits each, and only the last is filled in
  // above, so the frame has to stay below 128 bytes.
  ASSERT_LT(apicFrame.size(), 128u);
  struct Case {
    std::u16string name;
    Bytes bytes;
  };
  const Case cases[] = {
      {u"tagged.mp3", DataFile("cbr128-stereo-id3v1.mp3")},
      {u"vbr.mp3", DataFile("vbr-joint-id3v2.mp3")},
      {u"plain.mp3", DataFile("cbr128-stereo-plain.mp3")},
      {u"low-rate.MP3", DataFile("mpeg2-22050.mp3")},
      {u"pictured.mp3", Cat({pictureTag, DataFile("cbr128-stereo-plain.mp3")})},
      {u"song.m4a", DataFile("aac-stereo.m4a")},
      {u"faststart.m4a", DataFile("aac-mono-faststart.m4a")},
      {u"movie.mp4", DataFile("h264-aac-ntsc-moov-last.mp4")},
      {u"video.m4v", DataFile("mpeg4-aac.m4v")},
      {u"book.m4b", DataFile("aac-stereo.m4a")},
      {u"not-media.mp3", Text("plain text, no frames at all")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
    const std::u16string path = Put(c.name, c.bytes);
    const bool audiobook = c.name.ends_with(u".m4b");
    const Step tagsOnly[] = {Step::Tags};
    const Step pictureOnly[] = {Step::Picture};
    // The tags and picture to compare with come from probes that do nothing else; the record comes
    // from a path without SourceProbe.
    const auto tagsAlone = ProbeInOrder(path, tagsOnly);
    const auto pictureAlone = ProbeInOrder(path, pictureOnly);
    const auto wantInfo = InspectedAlone(path, audiobook);
    EXPECT_EQ(tagsAlone.tags.has_value(), wantInfo.has_value());
    // The other picture checks compare one probe with another and would pass if none ever found a
    // picture, so this one compares with the bytes put in.
    if (c.name == u"pictured.mp3") {
      ASSERT_TRUE(pictureAlone.picture);
      EXPECT_EQ(pictureAlone.picture->bytes, picture);
    }
    // Three rotations, so each step runs once first, once second and once last.
    const Step orders[][3] = {{Step::Info, Step::Tags, Step::Picture},
                              {Step::Tags, Step::Picture, Step::Info},
                              {Step::Picture, Step::Info, Step::Tags}};
    for (const auto& order : orders) {
      const Reading reading = ProbeInOrder(path, order);
      EXPECT_EQ(reading.opens, 1);
      // Stops here on a mismatch, since the next line dereferences both records.
      ASSERT_EQ(reading.info.has_value(), wantInfo.has_value());
      if (wantInfo) ExpectSameRecord(*reading.info, *wantInfo, "the probe's record");
      ExpectSameTags(reading.tags, tagsAlone.tags);
      ExpectSamePicture(reading.picture, pictureAlone.picture);
    }
  }
}

}  // namespace
}  // namespace halyard::test::media
