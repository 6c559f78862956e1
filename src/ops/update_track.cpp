#include "ops/update_track.h"

#include <string>

#include "itdb/update_track.h"
#include "log/log.h"
#include "ops/device_database.h"
#include "ops/rewrite_with.h"
#include "ops/track_details.h"

namespace halyard::ops {
namespace {

constexpr std::uint32_t kTagFields = 0x0FFFF;  // every bit but the rating's
constexpr std::uint32_t kAllFields = kTagFields | QO_FIELD_RATING;
constexpr std::int32_t kMaxRating = 100;
constexpr const char16_t* kExport = u"KvUpdateTrack";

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

}  // namespace

std::int32_t UpdateTrack(const char16_t* drive, std::int32_t trackId, const MediaTags* tags,
                         std::uint32_t fields, std::int32_t rating, TrackDetails* updated,
                         DeviceSpace* space) {
  log::Text(u"In the function of KvUpdateTrack.\r");
  if (BadArguments(drive, tags, fields, rating, updated)) {
    log::Text(u"KvUpdateTrack error: bad argument.\r");
    return QO_RESULT_BAD_ARGUMENT;
  }
  const auto root = DeviceRoot(drive);
  if (!root) {
    log::Text(u"KvUpdateTrack error: no device.\r");
    return QO_RESULT_NO_DEVICE;
  }
  // Filled from the changed model before the replacement, and handed out only when the call
  // succeeds, so that a call that says it failed changed nothing.
  TrackDetails details{};
  details.structSize = sizeof details;
  const std::int32_t result = RewriteWith(
      kExport, root->c_str(),
      [&](itdb::model::Database& model) {
        const auto place = itdb::UpdateTrack(model, trackId, EditOf(tags, fields, rating));
        if (!place) {
          log::Format(u"KvUpdateTrack error: no track %d.\r", trackId);
          return QO_RESULT_NO_SUCH_TRACK;
        }
        FillTrackDetails(itdb::model::TrackList(model)->children[*place], *root, details);
        return QO_RESULT_OK;
      },
      space);
  if (result == QO_RESULT_OK && updated != nullptr) *updated = details;
  return result;
}

}  // namespace halyard::ops
