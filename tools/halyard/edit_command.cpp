// halyard edit ID and halyard rate ID STARS: correct a track's details, or rate it, in the
// device's database (KvUpdateTrack). Only what the options name changes; the track's file stays
// as it is.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "command.h"
#include "result_text.h"
#include "tag_options.h"
#include "track_json.h"
#include "whole_number.h"

namespace halyard::tool {
namespace {

constexpr WholeRange kStarRange{0, 5};
constexpr int32_t kRatingPerStar = 20;

// The track as KvListTracks gives it; none when no track has the id, the listing's failure in
// `listResult`.
std::optional<TrackDetails> ListedTrack(const QoChar* root, int32_t trackId, int32_t& listResult) {
  listResult = KvListTracks(root, nullptr, 0, nullptr);
  if (listResult < 0) return std::nullopt;
  std::vector<TrackDetails> tracks(static_cast<std::size_t>(listResult) + 1);
  tracks[0].structSize = sizeof(TrackDetails);
  listResult = KvListTracks(root, tracks.data(), static_cast<int32_t>(tracks.size()), nullptr);
  for (int32_t i = 0; i < listResult; ++i) {
    if (tracks[static_cast<std::size_t>(i)].trackId == trackId) {
      return tracks[static_cast<std::size_t>(i)];
    }
  }
  return std::nullopt;
}

// The identifier a command was given, as halyard list prints it; none after a usage error.
std::optional<int32_t> TrackIdArgument(const std::string& text, int& status) {
  const auto id = ParseWhole(text, kInt32Range);
  if (!id) {
    status = UsageError(RangeText("the track identifier", kInt32Range) + " (see halyard list)");
    return std::nullopt;
  }
  return static_cast<int32_t>(*id);
}

// How a command names what it does: "edit" in a failure, "edited" in the result.
struct Verb {
  const char* action;
  const char* done;
};

// Stores `fields` through KvUpdateTrack and prints the track as it now is.
int Update(const QoChar* root, const std::string& idText, int32_t trackId, const MediaTags* tags,
           std::uint32_t fields, int32_t rating, bool json, Verb verb) {
  TrackDetails updated{};
  updated.structSize = sizeof updated;
  DeviceSpace space{};
  const int32_t result = KvUpdateTrack(root, trackId, tags, fields, rating, &updated, &space);
  if (result == QO_RESULT_NO_SUCH_TRACK) {
    return Fail("there is no track " + idText + " on the device (see halyard list)");
  }
  if (result != QO_RESULT_OK) {
    return FailWithResult(Export::UpdateTrack, result,
                          std::string(verb.action) + " track " + idText);
  }
  if (json) {
    std::printf("%s\n", TrackJson(updated).c_str());
    return 0;
  }
  const std::string artist = FromQo(updated.artist);
  const std::string album = FromQo(updated.album);
  std::printf("%s track %d: %s%s%s%s%s, %u of 5 stars\n", verb.done, updated.trackId,
              FromQo(updated.title).c_str(), artist.empty() ? "" : " by ", artist.c_str(),
              album.empty() ? "" : " on ", album.c_str(), updated.rating / kRatingPerStar);
  return 0;
}

int Edit(Args& args) {
  const bool json = args.Flag("--json");
  TagOptions options;
  if (const int status = TakeTagOptions(args, options)) return status;
  const auto drive = DriveArgument(args);
  const QoChar* root = drive.empty() ? nullptr : drive.c_str();
  if (const int status = RefuseUntaken(args)) return status;
  if (args.Positional().size() != 1) return UsageError("edit needs one track identifier");
  if (options.empty()) return UsageError("edit needs at least one option to store");
  const std::string& idText = args.Positional()[0];
  int status = 0;
  const auto trackId = TrackIdArgument(idText, status);
  if (!trackId) return status;

  // A number and its count are stored together (--track with --tracks, --disc with --discs):
  // the one not given keeps what the track has.
  MediaTags tags{};
  tags.structSize = sizeof tags;
  if ((options.fields & (QO_FIELD_TRACK | QO_FIELD_DISC)) != 0) {
    int32_t listResult = 0;
    const auto listed = ListedTrack(root, *trackId, listResult);
    if (listResult < 0) {
      return FailWithResult(Export::ListTracks, listResult, "find track " + idText);
    }
    if (!listed) return Fail("there is no track " + idText + " on the device (see halyard list)");
    tags.trackNumber = listed->trackNumber;
    tags.trackCount = listed->trackCount;
    tags.discNumber = listed->discNumber;
    tags.discCount = listed->discCount;
  }
  ApplyTagOptions(options, tags);
  return Update(root, idText, *trackId, &tags, options.fields, 0, json, {"edit", "edited"});
}

int Rate(Args& args) {
  const bool json = args.Flag("--json");
  const auto drive = DriveArgument(args);
  const QoChar* root = drive.empty() ? nullptr : drive.c_str();
  if (const int status = RefuseUntaken(args)) return status;
  if (args.Positional().size() != 2) {
    return UsageError("rate needs a track identifier and a number of stars");
  }
  const std::string& idText = args.Positional()[0];
  int status = 0;
  const auto trackId = TrackIdArgument(idText, status);
  if (!trackId) return status;
  const auto stars = ParseWhole(args.Positional()[1], kStarRange);
  if (!stars) return UsageError(RangeText("the number of stars", kStarRange));
  return Update(root, idText, *trackId, nullptr, QO_FIELD_RATING,
                static_cast<int32_t>(*stars) * kRatingPerStar, json, {"rate", "rated"});
}

}  // namespace

HALYARD_COMMAND(edit, "edit", "edit ID " HALYARD_TAG_OPTIONS_USAGE " [--json] [--drive E:\\]",
                "correct a track's details: only what the options name changes (an empty text "
                "clears it)",
                Edit);
HALYARD_COMMAND(rate, "rate", "rate ID STARS [--json] [--drive E:\\]",
                "rate a track with 0 to 5 stars", Rate);

}  // namespace halyard::tool
