#include "media/inspect.h"

#include "media/media_file_parser.h"

namespace halyard::media {

std::int32_t GetFileInfo(const char16_t* path, MediaInfo* record) noexcept {
  if (path == nullptr || record == nullptr) return 0;
  MediaFileParser parser;
  if (parser.Parse(path) == 0) return 0;
  return parser.GetInfo(record);
}

std::int32_t GetFileDuration(const char16_t* path) noexcept {
  MediaInfo info{};
  (void)GetFileInfo(path, &info);
  return static_cast<std::int32_t>(info.durationMs);
}

}  // namespace halyard::media
