// KvGetFileTags: what a media file on the computer says about itself.
#pragma once

#include <cstdint>

#include "Qo_Halyard.h"

namespace halyard::ops {

// 1 with `tags` filled when the file at `path` inspects; 0 with `tags` untouched when it does
// not, when either pointer is null, or when tags->structSize is not sizeof(MediaTags). Logs one
// line for the call and one for a failure. An allocation failure escapes as std::bad_alloc,
// for the boundary to turn into 0; the record is written only at the end.
[[nodiscard]] std::int32_t GetFileTags(const char16_t* path, MediaTags* tags);

}  // namespace halyard::ops
