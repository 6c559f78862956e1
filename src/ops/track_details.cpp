#include "ops/track_details.h"

#include <cstring>
#include <string>

#include "device/stored_location.h"
#include "itdb/layout.h"
#include "text/cut_text.h"

namespace halyard::ops {
namespace {

constexpr std::uint32_t kSampleRateShift = 16;

}  // namespace

void FillTrackDetails(const itdb::model::Record& track, const DriveRoot& root,
                      TrackDetails& details) {
  const std::uint32_t structSize = details.structSize;
  std::memset(&details, 0, sizeof details);
  details.structSize = structSize;
  const auto u32 = [&](std::size_t offset) { return track.U32(offset).value_or(0); };
  details.trackId = static_cast<std::int32_t>(u32(itdb::mhit::kUniqueId));
  details.databaseId = track.U64(itdb::mhit::kDbId).value_or(0);
  details.fileSize = static_cast<std::int32_t>(u32(itdb::mhit::kFileSize));
  details.durationMs = u32(itdb::mhit::kDurationMs);
  details.bitRate = u32(itdb::mhit::kBitRate);
  details.sampleRate = u32(itdb::mhit::kSampleRate) >> kSampleRateShift;
  details.mediaKind = u32(itdb::mhit::kMediaType);
  details.fileType = u32(itdb::mhit::kFileType);
  details.year = static_cast<std::int32_t>(u32(itdb::mhit::kYear));
  details.trackNumber = static_cast<std::int32_t>(u32(itdb::mhit::kTrackNumber));
  details.trackCount = static_cast<std::int32_t>(u32(itdb::mhit::kTrackCount));
  details.discNumber = static_cast<std::int32_t>(u32(itdb::mhit::kDiscNumber));
  details.discCount = static_cast<std::int32_t>(u32(itdb::mhit::kDiscCount));
  details.playCount = u32(itdb::mhit::kPlayCount);
  details.rating = track.U8(itdb::mhit::kRating).value_or(0);
  CopyCut(details.title, itdb::model::ChildText(track, itdb::mhod::kTypeTitle));
  CopyCut(details.artist, itdb::model::ChildText(track, itdb::mhod::kTypeArtist));
  CopyCut(details.albumArtist, itdb::model::ChildText(track, itdb::mhod::kTypeAlbumArtist));
  CopyCut(details.album, itdb::model::ChildText(track, itdb::mhod::kTypeAlbum));
  CopyCut(details.genre, itdb::model::ChildText(track, itdb::mhod::kTypeGenre));
  CopyCut(details.composer, itdb::model::ChildText(track, itdb::mhod::kTypeComposer));
  CopyCut(details.devicePath,
          device::ShownPathOfLocation(root.view(),
                                      itdb::model::ChildText(track, itdb::mhod::kTypeLocation)));
}

}  // namespace halyard::ops
