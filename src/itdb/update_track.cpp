#include "itdb/update_track.h"

#include <algorithm>

#include "itdb/extended_writer.h"
#include "itdb/layout.h"

namespace halyard::itdb {
namespace {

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
  texts.album = model::ChildText(track, mhod::kTypeAlbum);
  texts.artist = model::ChildText(track, mhod::kTypeArtist);
  texts.albumArtist = model::ChildText(track, mhod::kTypeAlbumArtist);
  texts.sortArtist = model::ChildText(track, mhod::kTypeSortArtist);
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
      [&](const Record& track) { return track.U32(mhit::kUniqueId).value_or(0) == wanted; });
  if (found == tracks->children.end()) return std::nullopt;
  const auto place = static_cast<std::size_t>(found - tracks->children.begin());
  Record& track = *found;

  const std::pair<const std::optional<std::u16string>*, std::uint32_t> texts[] = {
      {&edit.title, mhod::kTypeTitle},
      {&edit.artist, mhod::kTypeArtist},
      {&edit.albumArtist, mhod::kTypeAlbumArtist},
      {&edit.album, mhod::kTypeAlbum},
      {&edit.genre, mhod::kTypeGenre},
      {&edit.composer, mhod::kTypeComposer},
      {&edit.comment, mhod::kTypeComment},
      {&edit.sortTitle, mhod::kTypeSortTitle},
      {&edit.sortArtist, mhod::kTypeSortArtist},
      {&edit.sortAlbum, mhod::kTypeSortAlbum},
  };
  for (const auto& [text, type] : texts) {
    if (*text) StoreText(track, type, **text);
  }
  StoreU32(track, mhit::kYear, edit.year);
  StoreU32(track, mhit::kTrackNumber, edit.trackNumber);
  StoreU32(track, mhit::kTrackCount, edit.trackCount);
  StoreU32(track, mhit::kDiscNumber, edit.discNumber);
  StoreU32(track, mhit::kDiscCount, edit.discCount);
  if (edit.bpm)
    track.SetU16(mhit::kBpm, static_cast<std::uint16_t>(std::clamp(*edit.bpm, 0, 0xFFFF)));
  if (edit.compilation) track.SetU8(mhit::kCompilation, *edit.compilation ? 1 : 0);
  if (edit.mediaKind) track.SetU32(mhit::kMediaType, *edit.mediaKind);
  if (edit.rating) track.SetU8(mhit::kRating, static_cast<std::uint8_t>(*edit.rating / 20 * 20));

  // An album is its name with its album artist (else its artist); an artist its name.
  const bool album = edit.album || edit.albumArtist || edit.artist;
  const bool artist = edit.artist.has_value();
  if (album || artist) {
    const std::uint32_t oldAlbum = track.U32(mhit::kAlbumId).value_or(0);
    const std::uint32_t oldArtist = track.U32(mhit::kArtistId).value_or(0);
    LinkLibraryItems(database, track, LibraryTexts(track), album, artist);
    DropUnusedLibraryItems(database, album ? oldAlbum : 0, artist ? oldArtist : 0);
  }
  RebuildIndexesInPlace(database, static_cast<std::uint32_t>(place));
  return place;
}

}  // namespace halyard::itdb
