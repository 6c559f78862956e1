#include "ops/update_track.h"

#include <string>

#include "device/device.h"
#include "itdb/update_track.h"
#include "log/log.h"
#include "ops/device_database.h"
#include "ops/device_hold.h"
#include "ops/replace_database.h"
#include "ops/track_details.h"

namespace halyard::ops {
namespace {

constexpr std::uint32_t kTagFields = 0x0FFFF;  // every bit but the rating's
constexpr std::uint32_t kAllFields = kTagFields | QO_FIELD_RATING;
constexpr std::int32_t kMaxRating = 100;

// A text field of a host's record: up to its first zero, or all 256 units when it has none.
std::u16string Text(const QoChar (&field)[256]) {
  std::u16string text;
  for (const QoChar unit : field) {
    if (unit == 0) break;
    text += static_cast<char16_t>(unit);
  }
  return text;
}

itdb::TrackEdit EditOf(const MediaTags* tags, std::uint32_t fields, std::int32_t rating) {
  itdb::TrackEdit edit;
  const auto text = [&](std::uint32_t bit, std::optional<std::u16string>& into,
                        const QoChar(&field)[256]) {
    if ((fields & bit) != 0) into = Text(field);
  };
  if ((fields & kTagFields) != 0) {
    text(QO_FIELD_TITLE, edit.title, tags->title);
    text(QO_FIELD_ARTIST, edit.artist, tags->artist);
    text(QO_FIELD_ALBUM_ARTIST, edit.albumArtist, tags->albumArtist);
    text(QO_FIELD_ALBUM, edit.album, tags->album);
    text(QO_FIELD_GENRE, edit.genre, tags->genre);
    text(QO_FIELD_COMPOSER, edit.composer, tags->composer);
    text(QO_FIELD_COMMENT, edit.comment, tags->comment);
    text(QO_FIELD_SORT_TITLE, edit.sortTitle, tags->sortTitle);
    text(QO_FIELD_SORT_ARTIST, edit.sortArtist, tags->sortArtist);
    text(QO_FIELD_SORT_ALBUM, edit.sortAlbum, tags->sortAlbum);
    if ((fields & QO_FIELD_YEAR) != 0) edit.year = tags->year;
    if ((fields & QO_FIELD_TRACK) != 0) {
      edit.trackNumber = tags->trackNumber;
      edit.trackCount = tags->trackCount;
    }
    if ((fields & QO_FIELD_DISC) != 0) {
      edit.discNumber = tags->discNumber;
      edit.discCount = tags->discCount;
    }
    if ((fields & QO_FIELD_BPM) != 0) edit.bpm = tags->bpm;
    if ((fields & QO_FIELD_COMPILATION) != 0) edit.compilation = tags->compilation != 0;
    if ((fields & QO_FIELD_MEDIA_KIND) != 0) edit.mediaKind = tags->mediaKind;
  }
  if ((fields & QO_FIELD_RATING) != 0) edit.rating = static_cast<std::uint8_t>(rating);
  return edit;
}

bool BadArguments(const char16_t* drive, const MediaTags* tags, std::uint32_t fields,
                  std::int32_t rating, const TrackDetails* updated) {
  if (fields == 0 || (fields & ~kAllFields) != 0) return true;
  if ((fields & kTagFields) != 0 && (tags == nullptr || tags->structSize != sizeof(MediaTags))) {
    return true;
  }
  if ((fields & QO_FIELD_RATING) != 0 && (rating < 0 || rating > kMaxRating)) return true;
  if (updated != nullptr && updated->structSize != sizeof(TrackDetails)) return true;
  return Length16(drive) > DriveRoot::kCapacity;
}

std::int32_t NotRewritten() {
  log::Text(u"KvUpdateTrack error: database not rewritten.\r");
  return QO_RESULT_NOT_REWRITTEN;
}

std::int32_t Run(const char16_t* drive, std::int32_t trackId, const itdb::TrackEdit& edit,
                 TrackDetails* updated, DeviceSpace* space) {
  const auto root = DeviceRoot(drive);
  if (!root) {
    log::Text(u"KvUpdateTrack error: no device.\r");
    return QO_RESULT_NO_DEVICE;
  }
  const DeviceHold hold(root->c_str());
  if (!hold.held()) {
    log::Text(u"KvUpdateTrack error: another program is writing the device.\r");
    return QO_RESULT_DEVICE_BUSY;
  }
  LoadOutcome loaded = LoadForWriting(*root);
  if (!loaded.database) {
    log::Format(u"KvUpdateTrack error: database refused with %d.\r", loaded.result);
    return loaded.result;
  }
  itdb::model::Database& model = loaded.database->model;
  const auto place = itdb::UpdateTrack(model, trackId, edit);
  if (!place) {
    log::Format(u"KvUpdateTrack error: no track %d.\r", trackId);
    return QO_RESULT_NO_SUCH_TRACK;
  }
  // Filled before the replacement, so that a call that says it failed changed nothing.
  TrackDetails details{};
  details.structSize = sizeof details;
  FillTrackDetails(itdb::model::TrackList(model)->children[*place], *root, details);
  const auto newImage = itdb::model::Serialize(model);
  if (!newImage || !ReplaceDatabaseFile(loaded.database->path.c_str(),
                                        loaded.database->image.bytes(), *newImage)) {
    return NotRewritten();
  }
  loaded.database->recorded.DeleteMerged();
  if (updated != nullptr) *updated = details;
  if (space != nullptr) device::ReportSpace(space, root->c_str());
  return QO_RESULT_OK;
}

}  // namespace

std::int32_t UpdateTrack(const char16_t* drive, std::int32_t trackId, const MediaTags* tags,
                         std::uint32_t fields, std::int32_t rating, TrackDetails* updated,
                         DeviceSpace* space) {
  log::Text(u"In the function of KvUpdateTrack.\r");
  if (BadArguments(drive, tags, fields, rating, updated)) {
    log::Text(u"KvUpdateTrack error: bad argument.\r");
    return QO_RESULT_BAD_ARGUMENT;
  }
  try {
    return Run(drive, trackId, EditOf(tags, fields, rating), updated, space);
  } catch (...) {
    return NotRewritten();
  }
}

}  // namespace halyard::ops
