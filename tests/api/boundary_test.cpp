#include <gtest/gtest.h>

#include "Qo_Halyard.h"
#include "support/drive_env.h"
#include "support/log_capture.h"

namespace halyard {
namespace {

const QoChar* Q(const char16_t* text) {
  return reinterpret_cast<const QoChar*>(text);
}

TEST(WriteMusicBoundary, MissingPathOrTitleOrNegativeDurationIsRefusedWithoutALine) {
  test::DriveEnv env;
  test::LogCapture log;
  struct Case {
    const char16_t* source;
    const char16_t* title;
    int32_t durationMs;
  };
  const Case cases[] = {{nullptr, u"Song", 1000},
                        {u"C:\\song.mp3", nullptr, 1000},
                        {u"C:\\song.mp3", u"Song", -1},
                        {u"C:\\song.mp3", u"Song", INT32_MIN}};
  for (const auto& c : cases) {
    EXPECT_EQ(
        KvWriteMusicEx(Q(c.source), Q(c.title), c.durationMs, nullptr, nullptr, nullptr, nullptr),
        QO_WRITE_BAD_ARGUMENT);
  }
  EXPECT_EQ(log.Text(), u"");
}

TEST(WriteMusicBoundary, ZeroDurationPassesTheCheck) {
  test::DriveEnv env;  // no drives: the add goes on and finds no device
  test::LogCapture log;
  EXPECT_NE(KvWriteMusicEx(Q(u"C:\\song.mp3"), Q(u"Song"), 0, nullptr, nullptr, nullptr, nullptr),
            QO_WRITE_BAD_ARGUMENT);
}

}  // namespace
}  // namespace halyard
