// halyard copy: copies any file to any path with KvCopyFile, with a progress bar fed by its
// progress messages.
#include <cstdio>
#include <string>

#include "command.h"
#include "json_text.h"
#include "progress.h"
#include "result_text.h"

namespace halyard::tool {
namespace {

int Copy(Args& args) {
  const bool json = args.Flag("--json");
  if (const int status = RefuseUntaken(args)) return status;
  const auto& paths = args.Positional();
  if (paths.size() != 2) return UsageError("copy needs a source and a destination");
  const auto source = ToQo(paths[0]);
  const auto destination = ToQo(paths[1]);
  int32_t result = 0;
  {
    const std::size_t slash = paths[0].find_last_of("\\/");
    ProgressDisplay display(slash == std::string::npos ? paths[0] : paths[0].substr(slash + 1));
    ProgressWindow window(QO_COPY_PROGRESS_MESSAGE, display);
    result = KvCopyFile(source.c_str(), destination.c_str(), window.Handle());
  }
  if (result != 1) {
    return FailWithResult(Export::CopyFile, result, "copy " + paths[0] + " to " + paths[1]);
  }
  if (json) {
    std::printf("{\"copied\": %s, \"to\": %s}\n", JsonString(paths[0]).c_str(),
                JsonString(paths[1]).c_str());
  } else {
    std::printf("copied %s to %s\n", paths[0].c_str(), paths[1].c_str());
  }
  return 0;
}

}  // namespace

HALYARD_COMMAND(copy, "copy", "copy SRC DST [--json]",
                "copy any file to any path, showing its progress", Copy);

}  // namespace halyard::tool
