#include "ops/track_details.h"

#include <cstring>
#include <string>

#include "itdb/track_fields.h"
#include "text/cut_text.h"

namespace halyard::ops {
namespace {

namespace tf = itdb::fields::track;
namespace st = itdb::fields::string_type;
constexpr std::uint32_t kSampleRateShift = 16;

// As the first listing gives it: the root, then the location without its leading ':' and with
// every other ':' made '\'; empty for a track without a location. A location without the
// leading ':' keeps its first character.
std::u16string DevicePathOf(const DriveRoot& root, std::u16string_view location) {
  if (location.empty()) return {};
  if (location[0] == u':') location.remove_prefix(1);
  std::u16string path(root.view());
  for (const char16_t unit : location) path.push_back(unit == u':' ? u'\\' : unit);
  return path;
}

}  // namespace

void FillTrackDetails(const itdb::model::Record& track, const DriveRoot& root,
                      TrackDetails& details) {
  const std::uint32_t structSize = details.structSize;
  std::memset(&details, 0, sizeof details);
  details.structSize = structSize;
  const auto u32 = [&](std::size_t offset) { return track.U32(offset).value_or(0); };
  details.trackId = static_cast<std::int32_t>(u32(tf::kUniqueId));
  details.databaseId = track.U64(tf::kDbId).value_or(0);
  details.fileSize = static_cast<std::int32_t>(u32(tf::kFileSize));
  details.durationMs = u32(tf::kDurationMs);
  details.bitRate = u32(tf::kBitRate);
  details.sampleRate = u32(tf::kSampleRate) >> kSampleRateShift;
  details.mediaKind = u32(tf::kMediaKind);
  details.fileType = u32(tf::kFileType);
  details.year = static_cast<std::int32_t>(u32(tf::kYear));
  details.trackNumber = static_cast<std::int32_t>(u32(tf::kTrackNumber));
  details.trackCount = static_cast<std::int32_t>(u32(tf::kTrackCount));
  details.discNumber = static_cast<std::int32_t>(u32(tf::kDiscNumber));
  details.discCount = static_cast<std::int32_t>(u32(tf::kDiscCount));
  details.playCount = u32(tf::kPlayCount);
  details.rating = track.U8(tf::kRating).value_or(0);
  CopyCut(details.title, itdb::model::ChildText(track, st::kTitle));
  CopyCut(details.artist, itdb::model::ChildText(track, st::kArtist));
  CopyCut(details.albumArtist, itdb::model::ChildText(track, st::kAlbumArtist));
  CopyCut(details.album, itdb::model::ChildText(track, st::kAlbum));
  CopyCut(details.genre, itdb::model::ChildText(track, st::kGenre));
  CopyCut(details.composer, itdb::model::ChildText(track, st::kComposer));
  CopyCut(details.devicePath, DevicePathOf(root, itdb::model::ChildText(track, st::kLocation)));
}

}  // namespace halyard::ops
