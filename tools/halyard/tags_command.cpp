// halyard tags: what media files on the computer say about themselves, as KvGetFileTags reads it.
#include <cstdio>
#include <string>

#include "command.h"
#include "json_text.h"
#include "result_text.h"
#include "tags_text.h"

namespace halyard::tool {
namespace {

int Tags(Args& args) {
  const bool json = args.Flag("--json");
  if (const int status = RefuseUntaken(args)) return status;
  const auto& files = args.Positional();
  if (files.empty()) return UsageError("tags needs at least one file");
  int status = 0;
  bool first = true;
  if (json) std::printf("[");
  for (const auto& file : files) {
    const auto path = ToQo(file);
    MediaTags tags{};
    tags.structSize = sizeof tags;
    const int32_t result = KvGetFileTags(path.c_str(), &tags);
    if (result != 1) {
      status = FailWithResult(Export::GetFileTags, result, "read the tags of " + file);
      continue;
    }
    if (json) {
      std::printf("%s\n {\"file\": %s, \"tags\": %s}", first ? "" : ",", JsonString(file).c_str(),
                  TagsJson(tags).c_str());
    } else if (files.size() == 1) {
      PrintTagsText(tags);
    } else {
      std::printf("%s%s\n", first ? "" : "\n", file.c_str());
      PrintTagsText(tags, "  ");
    }
    first = false;
  }
  if (json) std::printf("%s]\n", first ? "" : "\n");
  return status;
}

}  // namespace

HALYARD_COMMAND(tags, "tags", "tags FILE... [--json]",
                "print what media files (MP3, MP4, M4A, M4B, M4V) say about themselves", Tags);

}  // namespace halyard::tool
