#include "media/tags/tags.h"

namespace halyard::media {

namespace {

void Fill(std::u16string& field, const std::u16string& fallback) {
  if (field.empty()) field = fallback;
}

template <typename T>
void Fill(std::optional<T>& field, const std::optional<T>& fallback) {
  if (!field) field = fallback;
}

}  // namespace

void FillMissing(Tags& tags, const Tags& fallback) {
  Fill(tags.title, fallback.title);
  Fill(tags.artist, fallback.artist);
  Fill(tags.albumArtist, fallback.albumArtist);
  Fill(tags.album, fallback.album);
  Fill(tags.genre, fallback.genre);
  Fill(tags.composer, fallback.composer);
  Fill(tags.comment, fallback.comment);
  Fill(tags.sortTitle, fallback.sortTitle);
  Fill(tags.sortArtist, fallback.sortArtist);
  Fill(tags.sortAlbum, fallback.sortAlbum);
  Fill(tags.year, fallback.year);
  Fill(tags.trackNumber, fallback.trackNumber);
  Fill(tags.trackCount, fallback.trackCount);
  Fill(tags.discNumber, fallback.discNumber);
  Fill(tags.discCount, fallback.discCount);
  Fill(tags.bpm, fallback.bpm);
  Fill(tags.compilation, fallback.compilation);
  Fill(tags.mediaType, fallback.mediaType);
  Fill(tags.encoderDelay, fallback.encoderDelay);
  Fill(tags.encoderPadding, fallback.encoderPadding);
}

}  // namespace halyard::media
