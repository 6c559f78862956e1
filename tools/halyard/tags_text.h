// Printing a MediaTags record, for `halyard info` and `halyard tags`.
#pragma once

#include <string>

#include "Qo_Halyard.h"

namespace halyard::tool {

// The media kind bits as words: "music", "audiobook", "movie, TV show"; "none" for 0.
std::string MediaKindText(std::uint32_t kind);

// One line per field the file carries, the exact duration and media kind always; each line
// starts with `indent`.
void PrintTagsText(const MediaTags& tags, const char* indent = "");

// The record as one JSON object, every field present.
std::string TagsJson(const MediaTags& tags);

}  // namespace halyard::tool
