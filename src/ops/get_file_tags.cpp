#include "ops/get_file_tags.h"

#include "log/log.h"
#include "media/file_tags.h"

namespace halyard::ops {

std::int32_t GetFileTags(const char16_t* path, MediaTags* tags) {
  log::Text(u"In the function of KvGetFileTags.\r");
  if (path == nullptr || tags == nullptr || tags->structSize != sizeof(MediaTags)) {
    log::Text(u"KvGetFileTags error: bad argument.\r");
    return 0;
  }
  if (!media::ReadFileTags(path, *tags)) {
    log::Format(u"KvGetFileTags error: not a media file: %s\r", path);
    return 0;
  }
  return 1;
}

}  // namespace halyard::ops
