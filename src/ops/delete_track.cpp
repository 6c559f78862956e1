#include "ops/delete_track.h"

#include <algorithm>
#include <new>
#include <optional>

#include "artwork/track_artwork.h"
#include "device/device.h"
#include "device/device_links.h"
#include "device/stored_location.h"
#include "itdb/deletable_file.h"
#include "itdb/extended_writer.h"
#include "itdb/layout.h"
#include "log/log.h"
#include "ops/device_artwork.h"
#include "ops/device_database.h"
#include "ops/device_hold.h"
#include "ops/replace_database.h"
#include "platform/platform.h"

namespace halyard::ops {
namespace {

bool HasArt(const itdb::model::Database& model, std::int32_t trackId) {
  const auto* tracks = itdb::model::TrackList(model);
  if (tracks == nullptr) return false;
  return std::any_of(tracks->children.begin(), tracks->children.end(), [&](const auto& track) {
    return track.U32(itdb::mhit::kUniqueId) == static_cast<std::uint32_t>(trackId) &&
           artwork::LinkOf(track).hasArt;
  });
}

std::int32_t NotRewritten() {
  log::Text(u"KvDeleteTrack error: database not rewritten.\r");
  return QO_RESULT_NOT_REWRITTEN;
}

std::int32_t Run(const char16_t* drive, std::int32_t trackId, DeviceSpace* space) {
  const auto root = DeviceRoot(drive);
  if (!root) {
    log::Text(u"KvDeleteTrack error: no device.\r");
    return QO_RESULT_NO_DEVICE;
  }
  const DeviceHold hold(root->c_str());
  if (!hold.held()) {
    log::Text(u"KvDeleteTrack error: another program is writing the device.\r");
    return QO_RESULT_DEVICE_BUSY;
  }
  LoadOutcome loaded = LoadForWriting(*root);
  if (!loaded.database) {
    log::Format(u"KvDeleteTrack error: database refused with %d.\r", loaded.result);
    return loaded.result;
  }
  itdb::model::Database& model = loaded.database->model;
  const bool hadArt = HasArt(model, trackId);
  const auto removed = itdb::DeleteTrack(model, trackId);
  if (!removed) {
    log::Format(u"KvDeleteTrack error: no track %d.\r", trackId);
    return QO_RESULT_NO_SUCH_TRACK;
  }
  // The image only the deleted track showed goes with it, in the same replacement.
  const auto artworkDb = hadArt ? ArtworkAfterDeletion(*root, model) : std::nullopt;
  DevicePath artworkPath;
  std::optional<CompanionFile> artwork;
  if (artworkDb && artworkPath.Assign(root->view()) && artworkPath.Append(kArtworkDbTail)) {
    artwork = CompanionFile{artworkPath.c_str(), *artworkDb};
  }
  auto newImage = itdb::model::Serialize(model);
  if (!newImage || !ReplaceDatabase(loaded.database->path.c_str(), loaded.database->image.bytes(),
                                    *newImage, loaded.database->signingKey,
                                    loaded.database->shuffle, artwork ? &*artwork : nullptr)) {
    return NotRewritten();
  }
  loaded.database->recorded.DeleteMerged();
  // Only a file of the music folders that no remaining track names, as the first deletion
  // decides it; any other is kept. The track is gone with the database replaced: a deciding that
  // runs out of memory keeps the file and the call still succeeds.
  try {
    const auto path = device::PathOfLocation(root->view(), removed->location);
    if (path && itdb::IsDeletableMediaFile(root->view(), path->view(), model) &&
        device::StaysOnDevice(root->view(), path->view())) {
      platform::Current().DeleteFile(path->c_str());
    }
  } catch (const std::bad_alloc&) {
  }
  if (space != nullptr) device::ReportSpace(space, root->c_str());
  return QO_RESULT_OK;
}

}  // namespace

std::int32_t DeleteTrack(const char16_t* drive, std::int32_t trackId, DeviceSpace* space) {
  log::Text(u"In the function of KvDeleteTrack.\r");
  if (Length16(drive) > DriveRoot::kCapacity) {
    log::Text(u"KvDeleteTrack error: bad argument.\r");
    return QO_RESULT_BAD_ARGUMENT;
  }
  try {
    return Run(drive, trackId, space);
  } catch (...) {
    return NotRewritten();
  }
}

}  // namespace halyard::ops
