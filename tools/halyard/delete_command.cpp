// halyard delete ID: removes a track from the device's database, every playlist and the device
// (KvDeleteTrack, which needs no path and refuses an identifier no track has). --basic deletes
// through KvDeleteMusicEx, which does neither: the track and its file are looked up first
// through KvListTracks (which reads no track file), and --path P must name that very file, or
// nothing is deleted.
#include <cstdio>
#include <optional>
#include <vector>

#include "command.h"
#include "device_room.h"
#include "json_text.h"
#include "result_text.h"
#include "whole_number.h"

namespace halyard::tool {
namespace {

// Upper-case ASCII with '/' as '\', trailing dots and spaces of each name dropped: the form in
// which Windows finds a path's file the same.
std::string PathKey(const std::string& path) {
  std::string key;
  for (char c : path) {
    if (c == '/') c = '\\';
    if (c == '\\') {
      while (!key.empty() && (key.back() == '.' || key.back() == ' ')) key.pop_back();
      if (!key.empty() && key.back() == '\\') continue;
    }
    key += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  }
  while (!key.empty() && (key.back() == '.' || key.back() == ' ')) key.pop_back();
  return key;
}

// The device path of `trackId` as KvListTracks reports it (it reads the database alone, no track
// file); none when no track has that id, and the listing's result when it cannot be read.
struct Found {
  int32_t listResult = 0;
  std::optional<std::string> path;
};
Found FindTrack(const QoChar* root, int32_t trackId) {
  Found found;
  const int32_t count = KvListTracks(root, nullptr, 0, nullptr);
  if (count < 0) {
    found.listResult = count;
    return found;
  }
  std::vector<TrackDetails> tracks(static_cast<std::size_t>(count) + 1);
  tracks[0].structSize = sizeof(TrackDetails);
  const int32_t listed =
      KvListTracks(root, tracks.data(), static_cast<int32_t>(tracks.size()), nullptr);
  if (listed < 0) {
    found.listResult = listed;
    return found;
  }
  for (int32_t i = 0; i < listed; ++i) {
    const TrackDetails& track = tracks[static_cast<std::size_t>(i)];
    if (track.trackId == trackId) found.path = FromQo(track.devicePath);
  }
  return found;
}

void PrintDeleted(bool json, int32_t trackId, const std::string& path, const DeviceSpace& space) {
  if (json) {
    std::printf("{\"deleted\": %d, \"devicePath\": %s, \"freeMb\": %d, \"totalMb\": %d}\n", trackId,
                path.empty() ? "null" : JsonString(path).c_str(), space.freeMb, space.totalMb);
  } else if (path.empty()) {
    std::printf("deleted track %d; free %d MiB of %d MiB\n", trackId, space.freeMb, space.totalMb);
  } else {
    std::printf("deleted track %d (%s); free %d MiB of %d MiB\n", trackId, path.c_str(),
                space.freeMb, space.totalMb);
  }
}

// A rewrite that failed on a device too full for the new database, which is written while the
// old one stays as its backup.
void FailIfShortOfRoom(const std::basic_string<QoChar>& drive) {
  const std::u16string root = RootOf(drive);
  const auto bytes = DatabaseBytes(root);
  if (!bytes) return;
  if (const auto shortOf = ShortOfRoom(root, *bytes, "the new database beside the old one")) {
    Fail(*shortOf);
  }
}

int Delete(Args& args) {
  const bool json = args.Flag("--json");
  const auto drive = DriveArgument(args);
  const QoChar* root = drive.empty() ? nullptr : drive.c_str();
  const bool basic = args.Flag("--basic") || args.HasOption("--path");
  const bool pathGiven = args.HasOption("--path");
  const std::string givenPath = args.Option("--path");
  if (const int status = RefuseUntaken(args)) return status;
  if (args.Positional().size() != 1) return UsageError("delete needs one track identifier");
  const std::string& idText = args.Positional()[0];
  // Identifiers are the database's signed 32-bit field, as halyard list prints them.
  const auto id = ParseWhole(idText, kInt32Range);
  if (!id)
    return UsageError(RangeText("the track identifier", kInt32Range) + " (see halyard list)");
  const auto trackId = static_cast<int32_t>(*id);
  DeviceSpace space{};
  if (!basic) {
    const int32_t result = KvDeleteTrack(root, trackId, &space);
    if (result == QO_RESULT_NO_SUCH_TRACK) {
      return Fail("there is no track " + idText + " on the device (see halyard list)");
    }
    if (result != QO_RESULT_OK) {
      FailWithResult(Export::DeleteTrack, result, "delete track " + idText);
      if (result == QO_RESULT_NOT_REWRITTEN) FailIfShortOfRoom(drive);
      return 1;
    }
    PrintDeleted(json, trackId, "", space);
    return 0;
  }
  // KvDeleteMusicEx succeeds for any identifier and deletes whatever path it is given: the
  // track and its file are checked here first.
  const Found found = FindTrack(root, trackId);
  if (found.listResult < 0) {
    return FailWithResult(Export::ListTracks, found.listResult, "find track " + idText);
  }
  if (!found.path) return Fail("there is no track " + idText + " on the device (see halyard list)");
  if (pathGiven && PathKey(givenPath) != PathKey(*found.path)) {
    return Fail(givenPath + " is not the file of track " + idText + ", which is " + *found.path +
                "; nothing deleted");
  }
  const auto path = ToQo(*found.path);
  const int32_t result = KvDeleteMusicEx(root, trackId, path.c_str(), &space);
  if (result != QO_DELETE_OK) {
    FailWithResult(Export::DeleteMusic, result, "delete track " + idText);
    if (result == QO_DELETE_NOT_WRITTEN) FailIfShortOfRoom(drive);
    return 1;
  }
  PrintDeleted(json, trackId, *found.path, space);
  return 0;
}

}  // namespace

HALYARD_COMMAND(delete, "delete", "delete ID [--basic [--path P]] [--json] [--drive E:\\]",
                "delete a track from every playlist and its file", Delete);

}  // namespace halyard::tool
