// halyard delete ID: removes a track from the device's database, every playlist and the device
// (KvDeleteTrack). --basic (or --path P) deletes through KvDeleteMusicEx, the file's path taken
// from the listing unless given.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "command.h"
#include "result_text.h"

namespace halyard::tool {
namespace {

// The device path the listing reports for `trackId`; empty when it lists no such track.
std::basic_string<QoChar> PathFromListing(const QoChar* root, int32_t trackId) {
  const int32_t count = KvGetMusicInfoEx(root, nullptr, -1, nullptr);
  if (count <= 0) return {};
  std::vector<TrackEntry> entries(static_cast<std::size_t>(count));
  const int32_t listed = KvGetMusicInfoEx(root, entries.data(), count, nullptr);
  for (int32_t i = 0; i < listed; ++i) {
    const TrackEntry& entry = entries[static_cast<std::size_t>(i)];
    if (entry.trackId == trackId) return entry.devicePath;
  }
  return {};
}

int Delete(Args& args) {
  const auto drive = DriveArgument(args);
  const QoChar* root = drive.empty() ? nullptr : drive.c_str();
  const bool basic = args.Flag("--basic") || args.HasOption("--path");
  auto path = ToQo(args.Option("--path"));
  if (args.Positional().size() != 1) return Fail("usage: halyard delete ID [--basic [--path P]]");
  char* end = nullptr;
  const long id = std::strtol(args.Positional()[0].c_str(), &end, 10);
  if (end == args.Positional()[0].c_str() || *end != 0) return Fail("ID must be a number");
  const auto trackId = static_cast<int32_t>(id);
  if (!basic) {
    DeviceSpace space{};
    const int32_t result = KvDeleteTrack(root, trackId, &space);
    if (result != QO_RESULT_OK) {
      return FailWithResult(Export::DeleteTrack, result, "delete track " + args.Positional()[0]);
    }
    std::printf("deleted track %d; free %d MiB of %d MiB\n", trackId, space.freeMb, space.totalMb);
    return 0;
  }
  if (path.empty()) {
    path = PathFromListing(root, trackId);
    if (path.empty()) return Fail("the listing has no track " + args.Positional()[0]);
  }
  DeviceSpace space{};
  const int32_t result = KvDeleteMusicEx(root, trackId, path.c_str(), &space);
  if (result != QO_DELETE_OK) {
    return FailWithResult(Export::DeleteMusic, result, "delete track " + args.Positional()[0]);
  }
  std::printf("deleted track %d (%s); free %d MiB of %d MiB\n", trackId,
              FromQo(path.c_str()).c_str(), space.freeMb, space.totalMb);
  return 0;
}

}  // namespace

HALYARD_COMMAND(delete, "delete", "delete ID [--basic [--path P]] [--drive E:\\]",
                "delete a track from every playlist and its file", Delete);

}  // namespace halyard::tool
