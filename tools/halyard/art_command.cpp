// halyard art ID FILE and halyard art ID --remove: give a track its cover art, or take it away
// (KvSetTrackArtwork). FILE is a JPEG, PNG or BMP picture, or a song whose embedded picture the
// library takes; the library scales it to each of the device's formats.
#include <cstdio>
#include <optional>
#include <string>

#include "command.h"
#include "json_text.h"
#include "result_text.h"
#include "whole_number.h"

namespace halyard::tool {
namespace {

int Art(Args& args) {
  const bool remove = args.Flag("--remove");
  const bool json = args.Flag("--json");
  const auto drive = DriveArgument(args);
  const QoChar* root = drive.empty() ? nullptr : drive.c_str();
  if (const int status = RefuseUntaken(args)) return status;
  const auto& words = args.Positional();
  if (remove ? words.size() != 1 : words.size() != 2) {
    return UsageError(remove ? "art --remove takes a track identifier alone"
                             : "art needs a track identifier and a picture or song file");
  }
  const std::string& idText = words[0];
  const auto id = ParseWhole(idText, kInt32Range);
  if (!id) {
    return UsageError(RangeText("the track identifier", kInt32Range) + " (see halyard list)");
  }
  const auto trackId = static_cast<std::int32_t>(*id);
  const std::string file = remove ? std::string() : words[1];
  if (!remove && !IsFile(file)) return Fail("no such file: " + file);

  const auto imagePath = ToQo(file);
  DeviceSpace space{};
  const std::int32_t result =
      KvSetTrackArtwork(root, trackId, remove ? nullptr : imagePath.c_str(), &space);
  if (result == QO_RESULT_NO_SUCH_TRACK) {
    return Fail("there is no track " + idText + " on the device (see halyard list)");
  }
  if (result != QO_RESULT_OK) {
    return FailWithResult(Export::SetTrackArtwork, result,
                          (remove ? "remove the cover art of track " : "give track ") + idText +
                              (remove ? "" : " the cover art of " + file));
  }
  if (json) {
    std::printf(
        "{\"trackId\": %d, \"coverArt\": %s, \"source\": %s, \"freeMb\": %d, "
        "\"totalMb\": %d}\n",
        trackId, remove ? "false" : "true", remove ? "null" : JsonString(file).c_str(),
        space.freeMb, space.totalMb);
  } else if (remove) {
    std::printf("track %d has no cover art now\n", trackId);
  } else {
    std::printf("track %d has the cover art of %s\n", trackId, file.c_str());
  }
  return 0;
}

}  // namespace

HALYARD_COMMAND(art, "art",
                "art ID FILE [--json] [--drive E:\\] | art ID --remove [--json] "
                "[--drive E:\\]",
                "give a track the cover art of a picture (JPEG, PNG, BMP) or of the picture a "
                "song holds; --remove takes it away",
                Art);

}  // namespace halyard::tool
