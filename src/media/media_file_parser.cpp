#include "media/media_file_parser.h"

#include <new>

#include "log/log.h"
#include "media/codes.h"
#include "media/extension_code.h"
#include "media/mp3/mp3_parser.h"
#include "media/mp4/mp4_parser.h"

namespace halyard::media {

std::int32_t MediaFileParser::Parse(const char16_t* path) {
  info_ = MediaInfo{};
  parser_.reset();
  const std::optional<std::uint32_t> code = ExtensionCodeOf(path);
  if (!code) {
    log::Format(u"DecMgr::Unknown file name[%s].", path);
    return 0;
  }
  // Without memory for a parser the file simply fails to inspect.
  if (*code == kCodeMp3) {
    parser_.reset(new (std::nothrow) Mp3Parser());
  } else if (*code == kCodeMp4 || *code == kCodeM4a || *code == kCodeM4v) {
    parser_.reset(new (std::nothrow) Mp4Parser());
  }
  std::int32_t result = 0;
  if (parser_ != nullptr && parser_->Parse(path) != 0) result = parser_->GetInfo(&info_);
  if (info_.fileType == 0) info_.fileType = *code;
  return result;
}

std::int32_t MediaFileParser::GetInfo(MediaInfo* record) {
  *record = info_;
  return 1;
}

}  // namespace halyard::media
