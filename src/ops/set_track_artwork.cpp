#include "ops/set_track_artwork.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "artwork/picture_source.h"
#include "artwork/track_artwork.h"
#include "itdb/layout.h"
#include "log/log.h"
#include "ops/device_artwork.h"
#include "ops/device_database.h"
#include "ops/rewrite_with.h"

namespace halyard::ops {
namespace {

constexpr const char16_t* kExport = u"KvSetTrackArtwork";

std::int32_t Refused(const char16_t* why, std::int32_t result) {
  log::Format(u"KvSetTrackArtwork error: %s.\r", why);
  return result;
}

std::optional<std::size_t> TrackPlace(const itdb::model::Record& tracks, std::int32_t trackId) {
  const auto wanted = static_cast<std::uint32_t>(trackId);
  const auto found = std::find_if(tracks.children.begin(), tracks.children.end(),
                                  [&](const itdb::model::Record& track) {
                                    return track.U32(itdb::mhit::kUniqueId).value_or(0) == wanted;
                                  });
  if (found == tracks.children.end()) return std::nullopt;
  return static_cast<std::size_t>(found - tracks.children.begin());
}

// The refusal of an ArtworkDB that a change may not touch; 0 when it may.
std::int32_t ArtworkRefusal(const DeviceArtwork& art, bool removing) {
  using State = DeviceArtwork::State;
  if (art.state() == State::Unread)
    return Refused(u"the ArtworkDB does not read", QO_RESULT_NOT_READ);
  if (art.state() == State::Damaged && !(removing && art.MayDropImages())) {
    return Refused(u"the ArtworkDB is damaged", QO_RESULT_DAMAGED);
  }
  return QO_RESULT_OK;
}

}  // namespace

std::int32_t SetTrackArtwork(const char16_t* drive, std::int32_t trackId, const char16_t* imagePath,
                             DeviceSpace* space) {
  log::Text(u"In the function of KvSetTrackArtwork.\r");
  if ((imagePath != nullptr && imagePath[0] == 0) || Length16(drive) > DriveRoot::kCapacity) {
    return Refused(u"bad argument", QO_RESULT_BAD_ARGUMENT);
  }
  const auto root = DeviceRoot(drive);
  if (!root) return Refused(u"no device", QO_RESULT_NO_DEVICE);
  RewrittenBeside beside;
  if (!beside.path.Assign(root->view()) || !beside.path.Append(kArtworkDbTail)) {
    return Refused(u"bad argument", QO_RESULT_BAD_ARGUMENT);
  }
  return RewriteWith(
      kExport, root->c_str(),
      [&](itdb::model::Database& model) -> std::int32_t {
        auto* tracks = itdb::model::TrackList(model);
        const auto place = tracks == nullptr ? std::nullopt : TrackPlace(*tracks, trackId);
        if (!place) {
          log::Format(u"KvSetTrackArtwork error: no track %d.\r", trackId);
          return QO_RESULT_NO_SUCH_TRACK;
        }
        itdb::model::Record& track = tracks->children[*place];
        DeviceArtwork art(*root);
        if (const std::int32_t refused = ArtworkRefusal(art, imagePath == nullptr)) return refused;
        if (imagePath != nullptr && !art.showsArt()) {
          return Refused(u"the device shows no cover art", QO_RESULT_CANNOT_PLAY);
        }
        if (imagePath == nullptr) {
          if (!artwork::UnlinkTrack(track)) {
            return Refused(u"the track record cannot say it has no art", QO_RESULT_DAMAGED);
          }
        } else {
          const artwork::PictureReading reading = artwork::ReadPicture(imagePath);
          if (!reading.picture) {
            const std::string_view fault = artwork::PictureFaultName(reading.fault);
            log::Format(u"KvSetTrackArtwork error: no picture (%s): %s\r",
                        std::u16string(fault.begin(), fault.end()).c_str(), imagePath);
            return QO_RESULT_NO_PICTURE;
          }
          if (!art.GivePicture(model, *place, *reading.picture, reading.encodedBytes)) {
            return Refused(u"the pictures were not written", QO_RESULT_NOT_REWRITTEN);
          }
        }
        bool failed = false;
        beside.image = art.Finish(model, &failed);
        if (failed) return Refused(u"the ArtworkDB cannot be written", QO_RESULT_NOT_REWRITTEN);
        return QO_RESULT_OK;
      },
      space, &beside);
}

}  // namespace halyard::ops
