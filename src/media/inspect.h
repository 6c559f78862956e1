// Inspection of a media file on the computer: the work behind KvGetFileInfo and
// KvGetFileDuration.
#pragma once

#include <cstdint>

#include "Qo_Halyard.h"

namespace halyard::media {

// Inspects the file at `path` (zero-terminated UTF-16). 1 with all 96 bytes of `record` filled;
// 0 with `record` untouched. A null path or record fails without a log line.
[[nodiscard]] std::int32_t GetFileInfo(const char16_t* path, MediaInfo* record) noexcept;

// The file's durationMs, 0 when it cannot be inspected.
[[nodiscard]] std::int32_t GetFileDuration(const char16_t* path) noexcept;

}  // namespace halyard::media
