// halyard space: the device volume's size and free space.
#include <cstdio>

#include "command.h"
#include "result_text.h"

namespace halyard::tool {
namespace {

int Space(Args& args) {
  const bool json = args.Flag("--json");
  const auto drive = DriveArgument(args);
  DeviceSpace space{};
  // Space mode of the listing: no entries, a count of 0.
  const int32_t result =
      KvGetMusicInfoEx(drive.empty() ? nullptr : drive.c_str(), nullptr, 0, &space);
  if (IsFailure(Export::GetMusicInfo, result))
    return FailWithResult(Export::GetMusicInfo, result, "space");
  std::printf(json ? "{\"totalMb\": %d, \"freeMb\": %d}\n" : "total %d MiB, free %d MiB\n",
              space.totalMb, space.freeMb);
  return 0;
}

}  // namespace

HALYARD_COMMAND(space, "space", "space [--json] [--drive E:\\]",
                "report the device's total and free space", Space);

}  // namespace halyard::tool
