#include <gtest/gtest.h>

#include "Qo_Log.h"
#include "support/log_capture.h"

namespace {

const QoLogChar* L(const char16_t* text) {
  return reinterpret_cast<const QoLogChar*>(text);
}

TEST(QoLog, RecordsTextsExactlyAndInOrder) {
  halyard::test::LogCapture log;
  LogText(L(u"first\r"));
  LogText(L(u"no line end"));
  LogText(L(u"Write to iPod Mark: 0\r\n"));
  LogText(L(u"\u00e9t\u00e9 \U0001F3B5\r"));
  EXPECT_EQ(log.Text(), u"first\rno line endWrite to iPod Mark: 0\r\n\u00e9t\u00e9 \U0001F3B5\r");
}

TEST(QoLog, FormatsUtf16StringsAndInt32) {
  halyard::test::LogCapture log;
  LogFormat(L(u"open DB file failed: %s\r"), L(u"E:\\iPod_Control\\iTunes\\iTunesDB"));
  LogFormat(L(u"[%d|%d|%d]"), 0, -2147483647 - 1, 2147483647);
  LogFormat(L(u"%s and %d, 100%%, %x"), L(u"two"), 2);
  EXPECT_EQ(log.Text(),
            u"open DB file failed: E:\\iPod_Control\\iTunes\\iTunesDB\r"
            u"[0|-2147483648|2147483647]"
            u"two and 2, 100%, %x");
}

TEST(QoLog, EmptyLogFileSettingRecordsNothing) {
  halyard::test::LogCapture log;
  {
    halyard::test::LogCapture inner;  // its end turns the file off
  }
  LogText(L(u"lost\r"));
  EXPECT_EQ(log.Text(), u"");
}

}  // namespace
