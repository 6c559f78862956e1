// halyard playlists: the playlists the device shows (KvListPlaylists), the master first, one row
// each (id, kind, tracks, name), or one JSON object each (--json). The id is what the playlist
// commands take.
#include <cstdio>
#include <string>

#include "command.h"
#include "json_text.h"
#include "playlist_lookup.h"
#include "shown_text.h"

namespace halyard::tool {
namespace {

int Playlists(Args& args) {
  const bool json = args.Flag("--json");
  const auto drive = DriveArgument(args);
  if (const int status = RefuseUntaken(args)) return status;
  if (!args.Positional().empty()) return UsageError("playlists takes no arguments");
  const auto playlists = ReadPlaylists(drive.empty() ? nullptr : drive.c_str());
  if (!playlists) return 1;
  if (json) {
    std::printf("[");
    for (std::size_t i = 0; i < playlists->size(); ++i) {
      const Playlist& p = (*playlists)[i];
      std::printf(
          "%s\n {\"playlistId\": \"%s\", \"kind\": \"%s\", \"trackCount\": %u, \"name\": %s}",
          i == 0 ? "" : ",", IdText(p.id).c_str(), KindText(p.kind).c_str(), p.trackCount,
          JsonString(p.name).c_str());
    }
    std::printf("%s]\n", playlists->empty() ? "" : "\n");
    return 0;
  }
  std::printf("%-16s  %-8s %6s  %s\n", "id", "kind", "tracks", "name");
  for (const Playlist& p : *playlists) {
    std::printf("%s  %-8s %6u  %s\n", IdText(p.id).c_str(), KindText(p.kind).c_str(), p.trackCount,
                ShownText(p.name).c_str());
  }
  std::printf("%zu playlist%s\n", playlists->size(), playlists->size() == 1 ? "" : "s");
  return 0;
}

}  // namespace

HALYARD_COMMAND(playlists, "playlists", "playlists [--json] [--drive E:\\]",
                "list the playlists on the device, the master first: id, kind (master, normal, "
                "smart, podcasts), tracks, name",
                Playlists);

}  // namespace halyard::tool
