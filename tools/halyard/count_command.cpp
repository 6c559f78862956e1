// halyard count: the number of tracks on the device.
#include <cstdio>

#include "command.h"
#include "result_text.h"

namespace halyard::tool {
namespace {

int Count(Args& args) {
  const bool json = args.Flag("--json");
  const auto drive = DriveArgument(args);
  // Count mode of the listing: no entries, a negative count.
  const int32_t count =
      KvGetMusicInfoEx(drive.empty() ? nullptr : drive.c_str(), nullptr, -1, nullptr);
  if (count < 0) return FailWithResult(Export::GetMusicInfo, count, "count the tracks");
  std::printf(json ? "{\"tracks\": %d}\n" : "%d\n", count);
  return 0;
}

}  // namespace

HALYARD_COMMAND(count, "count", "count [--json] [--drive E:\\]",
                "print the number of tracks on the device", Count);

}  // namespace halyard::tool
