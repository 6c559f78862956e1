#include "ops/get_file_tags.h"

#include "log/log.h"
#include "media/file_tags.h"

namespace halyard::ops {

std::int32_t GetFileTags(const char16_t* path, MediaTags* tags) {
  log::Format(u"Get file tags: %s\r", path != nullptr ? path : u"");
  if (path == nullptr || tags == nullptr) {
    log::Text(u"Get file tags error: missing path or record.\r");
    return 0;
  }
  if (tags->structSize != sizeof(MediaTags)) {
    log::Format(u"Get file tags error: unknown structSize %d\r",
                static_cast<std::int32_t>(tags->structSize));
    return 0;
  }
  if (!media::ReadFileTags(path, *tags)) {
    log::Format(u"Get file tags error: not a media file it can inspect: %s\r", path);
    return 0;
  }
  return 1;
}

}  // namespace halyard::ops
