// halyard list: the tracks on the device, one row each (id, name, size, path), or one JSON
// object each with --json.
#include <cstdio>
#include <vector>

#include "command.h"
#include "json_text.h"
#include "result_text.h"

namespace halyard::tool {
namespace {

void PrintJson(const std::vector<TrackEntry>& entries, int32_t listed) {
  std::printf("[");
  for (int32_t i = 0; i < listed; ++i) {
    const TrackEntry& entry = entries[static_cast<std::size_t>(i)];
    std::printf("%s\n {\"trackId\": %d, \"fileName\": %s, \"fileSize\": %u, \"devicePath\": %s}",
                i == 0 ? "" : ",", entry.trackId, JsonString(FromQo(entry.fileName)).c_str(),
                static_cast<unsigned>(entry.fileSize),
                JsonString(FromQo(entry.devicePath)).c_str());
  }
  std::printf("%s]\n", listed == 0 ? "" : "\n");
}

int List(Args& args) {
  const bool json = args.Flag("--json");
  const auto drive = DriveArgument(args);
  const QoChar* root = drive.empty() ? nullptr : drive.c_str();
  // Count first, then list into an array of that many entries.
  const int32_t count = KvGetMusicInfoEx(root, nullptr, -1, nullptr);
  if (count < 0) return FailWithResult(Export::GetMusicInfo, count, "count the tracks");
  std::vector<TrackEntry> entries(static_cast<std::size_t>(count) + 1);
  const int32_t listed =
      KvGetMusicInfoEx(root, entries.data(), static_cast<int32_t>(entries.size()), nullptr);
  if (listed < 0) return FailWithResult(Export::GetMusicInfo, listed, "list the tracks");
  if (json) {
    PrintJson(entries, listed);
    return 0;
  }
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

HALYARD_COMMAND(list, "list", "list [--drive E:\\] [--json]",
                "list the tracks on the device: id, name, size, path", List);

}  // namespace halyard::tool
