// KvAddTrack and video: a model known to play no video refuses a file with a video track (17)
// and changes nothing, and still takes audio; a model that plays video, or one not known, takes
// the video.
#include <gtest/gtest.h>

#include "Qo_Halyard.h"
#include "support/installed_platform.h"
#include "support/test_data.h"
#include "transfer/add_fixture.h"

namespace halyard::test {
namespace {

class VideoModel : public AddFixture, public ::testing::Test {};

TEST_F(VideoModel, AVideoGoesOnlyWhereTheModelMayPlayIt) {
  struct Case {
    const char* sysInfo;
    const char* file;
    std::int32_t result;
  };
  const Case cases[] = {
      {"ModelNumStr: xA477\n", "h264-aac-faststart.mp4", QO_RESULT_CANNOT_PLAY},  // nano 2nd
      {"ModelNumStr: xA477\n", "mpeg4-aac.m4v", QO_RESULT_CANNOT_PLAY},
      {"ModelNumStr: xA477\n", "aac-stereo.m4a", QO_RESULT_OK},
      {"ModelNumStr: xA146\n", "h264-aac-faststart.mp4", QO_RESULT_OK},  // 5th generation
      {"ModelNumStr: xZ999\n", "h264-aac-faststart.mp4", QO_RESULT_OK},  // not known
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sysInfo) + c.file);
    MakeDevice(TwoTracks(4));
    MakeMusicFolders();
    MakeFolder(root + u"iPod_Control\\Device");  // made already from the second case on
    ASSERT_TRUE(WriteText(root + u"iPod_Control\\Device\\SysInfo", c.sysInfo));
    const std::string file = c.file;
    const std::u16string named = media + std::u16string(file.begin(), file.end());
    ASSERT_TRUE(WriteBytes(named, DataFile(c.file)));
    const Tree before = Snapshot(root);
    const std::int32_t result = WithPlatform(
        faults, [&] { return KvAddTrack(Q(named), nullptr, Q(root), nullptr, nullptr, nullptr); });
    EXPECT_EQ(result, c.result);
    if (result != QO_RESULT_OK) {
      EXPECT_EQ(Snapshot(root), before) << Describe(Snapshot(root));
    }
  }
  EXPECT_TRUE(log.Contains(u"KvAddTrack error: the device plays no video.\r"));
}

}  // namespace
}  // namespace halyard::test
