// halyard list: the tracks on the device, one row each (id, name, size, path).
#include <cstdio>
#include <vector>

#include "command.h"

namespace halyard::tool {
namespace {

int List(Args& args) {
  const auto drive = DriveArgument(args);
  const QoChar* root = drive.empty() ? nullptr : drive.c_str();
  // Count first, then list into an array of that many entries.
  const int32_t count = KvGetMusicInfoEx(root, nullptr, -1, nullptr);
  if (count < 0) {
    return Fail("no device found, its database does not open, or it is damaged (result -1)");
  }
  std::vector<TrackEntry> entries(static_cast<std::size_t>(count) + 1);
  const int32_t listed =
      KvGetMusicInfoEx(root, entries.data(), static_cast<int32_t>(entries.size()), nullptr);
  if (listed < 0) return Fail("the track list cannot be read (result -1)");
  std::printf("%10s  %-40s %12s  %s\n", "id", "name", "size", "path");
  for (int32_t i = 0; i < listed; ++i) {
    const TrackEntry& entry = entries[static_cast<std::size_t>(i)];
    std::printf("%10d  %-40s %12u  %s\n", entry.trackId, FromQo(entry.fileName).c_str(),
                static_cast<unsigned>(entry.fileSize), FromQo(entry.devicePath).c_str());
  }
  std::printf("%d track%s\n", listed, listed == 1 ? "" : "s");
  return 0;
}

}  // namespace

HALYARD_COMMAND(list, "list", "list [--drive E:\\]",
                "list the tracks on the device: id, name, size, path", List);

}  // namespace halyard::tool
