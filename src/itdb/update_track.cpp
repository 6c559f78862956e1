#include "itdb/update_track.h"

#include <algorithm>

#include "itdb/extended_writer.h"
#include "itdb/track_fields.h"

namespace halyard::itdb {
namespace {

namespace st = fields::string_type;
namespace tf = fields::track;
using model::Kind;
using model::Record;

// Stores `text` as the track's one string record of `type`: the first such record is replaced
// where it stands (so that the order of the others is kept) and any later one dropped; an empty
// text leaves none. A text the track had no record for is appended.
void StoreText(Record& track, std::uint32_t type, const std::u16string& text) {
  auto& children = track.children;
  const auto isType = [&](const Record& child) {
    return child.kind == Kind::String && model::StringType(child) == type;
  };
  const auto first = std::find_if(children.begin(), children.end(), isType);
  if (first == children.end()) {
    if (!text.empty()) children.push_back(model::MakeTextString(type, text));
    return;
  }
  const auto place = first - children.begin();
  children.erase(std::remove_if(first + 1, children.end(), isType), children.end());
  if (text.empty()) {
    children.erase(children.begin() + place);
  } else {
    children[static_cast<std::size_t>(place)] = model::MakeTextString(type, text);
  }
}

void StoreU32(Record& track, std::size_t offset, const std::optional<std::int32_t>& value) {
  if (value) track.SetU32(offset, static_cast<std::uint32_t>(*value));
}

// The texts that name the track's album and artist items, as the track holds them now.
NewTrack LibraryTexts(const Record& track) {
  NewTrack texts;
  texts.album = model::ChildText(track, st::kAlbum);
  texts.artist = model::ChildText(track, st::kArtist);
  texts.albumArtist = model::ChildText(track, st::kAlbumArtist);
  texts.sortArtist = model::ChildText(track, st::kSortArtist);
  return texts;
}

}  // namespace

std::optional<std::size_t> UpdateTrack(model::Database& database, std::int32_t trackId,
                                       const TrackEdit& edit) {
  Record* tracks = model::TrackList(database);
  if (tracks == nullptr) return std::nullopt;
  const auto wanted = static_cast<std::uint32_t>(trackId);
  const auto found = std::find_if(
      tracks->children.begin(), tracks->children.end(),
      [&](const Record& track) { return track.U32(tf::kUniqueId).value_or(0) == wanted; });
  if (found == tracks->children.end()) return std::nullopt;
  const auto place = static_cast<std::size_t>(found - tracks->children.begin());
  Record& track = *found;

  const std::pair<const std::optional<std::u16string>*, std::uint32_t> texts[] = {
      {&edit.title, st::kTitle},
      {&edit.artist, st::kArtist},
      {&edit.albumArtist, st::kAlbumArtist},
      {&edit.album, st::kAlbum},
      {&edit.genre, st::kGenre},
      {&edit.composer, st::kComposer},
      {&edit.comment, st::kComment},
      {&edit.sortTitle, st::kSortTitle},
      {&edit.sortArtist, st::kSortArtist},
      {&edit.sortAlbum, st::kSortAlbum},
  };
  for (const auto& [text, type] : texts) {
    if (*text) StoreText(track, type, **text);
  }
  StoreU32(track, tf::kYear, edit.year);
  StoreU32(track, tf::kTrackNumber, edit.trackNumber);
  StoreU32(track, tf::kTrackCount, edit.trackCount);
  StoreU32(track, tf::kDiscNumber, edit.discNumber);
  StoreU32(track, tf::kDiscCount, edit.discCount);
  if (edit.bpm)
    track.SetU16(tf::kBpm, static_cast<std::uint16_t>(std::clamp(*edit.bpm, 0, 0xFFFF)));
  if (edit.compilation) track.SetU8(tf::kCompilation, *edit.compilation ? 1 : 0);
  if (edit.mediaKind) track.SetU32(tf::kMediaKind, *edit.mediaKind);
  if (edit.rating) track.SetU8(tf::kRating, static_cast<std::uint8_t>(*edit.rating / 20 * 20));

  // An album is its name with its album artist (else its artist); an artist its name.
  const bool album = edit.album || edit.albumArtist || edit.artist;
  const bool artist = edit.artist.has_value();
  if (album || artist) {
    const std::uint32_t oldAlbum = track.U32(tf::kAlbumId).value_or(0);
    const std::uint32_t oldArtist = track.U32(tf::kArtistId).value_or(0);
    LinkLibraryItems(database, track, LibraryTexts(track), album, artist);
    DropUnusedLibraryItems(database, album ? oldAlbum : 0, artist ? oldArtist : 0);
  }
  RebuildIndexesInPlace(database);
  return place;
}

}  // namespace halyard::itdb
