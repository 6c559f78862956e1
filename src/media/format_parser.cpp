#include "media/format_parser.h"

namespace halyard::media {

std::int32_t FormatParser::Parse(const char16_t* path) {
  SetWriteMode(FileMode::Read);
  if (!Open(path)) {
    status_ = StatusOpenFailed;
    return 0;
  }
  status_ = StatusOk;
  const std::int32_t result = Scan();
  Close();
  return result;
}

std::int32_t FormatParser::GetInfo(MediaInfo* record) {
  if (status_ != StatusOk) return 0;
  *record = info_;
  return 1;
}

}  // namespace halyard::media
