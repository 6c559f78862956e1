#include "media/format_parser.h"

namespace halyard::media {

std::int32_t FormatParser::Parse(const char16_t* path) {
  SetWriteMode(FileMode::Read);
  if (!Open(path)) {
    status_ = StatusOpenFailed;
    return 0;
  }
  const std::int32_t result = Begin();
  if (result != 0) Complete();
  Close();
  return result;
}

std::int32_t FormatParser::Begin() {
  status_ = StatusOk;
  complete_ = false;
  // The caller may have read elsewhere in the file first.
  (void)SeekTo(0);
  return Start();
}

void FormatParser::Complete() {
  if (complete_ || status_ != StatusOk) return;
  Finish();
  complete_ = true;
}

std::int32_t FormatParser::GetInfo(MediaInfo* record) {
  if (status_ != StatusOk || !complete_) return 0;
  *record = info_;
  return 1;
}

}  // namespace halyard::media
