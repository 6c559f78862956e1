#include "media/file_tags.h"

#include <algorithm>
#include <new>

#include "media/codes.h"
#include "media/extension_code.h"
#include "media/file_ex.h"
#include "media/media_file_parser.h"
#include "media/mp4/mp4_parser.h"
#include "media/tags/tag_reading.h"
#include "text/cut_text.h"

namespace halyard::media {

namespace {

constexpr std::uint32_t kCodeM4b = FourCc("M4B ", ByteOrder::LittleEndian);

// The record's figures as KvGetFileInfo gives them, with .m4b taken as MP4.
bool Inspect(const char16_t* path, std::uint32_t code, MediaInfo& info) {
  if (code == kCodeM4b) {
    Mp4Parser parser;
    return parser.Parse(path) != 0 && parser.GetInfo(&info) != 0;
  }
  MediaFileParser parser;
  return parser.Parse(path) != 0 && parser.GetInfo(&info) != 0;
}

}  // namespace

std::uint32_t MediaKind(std::optional<std::uint32_t> mediaType, bool m4b, bool hasVideo) {
  if (mediaType) {
    switch (*mediaType) {
      case 0:
      case 9:
        return QO_MEDIA_KIND_MOVIE;
      case 1:
        return QO_MEDIA_KIND_MUSIC;
      case 2:
        return QO_MEDIA_KIND_AUDIOBOOK;
      case 6:
        return QO_MEDIA_KIND_MUSIC_VIDEO;
      case 10:
        return QO_MEDIA_KIND_TV_SHOW;
      case 21:
        return QO_MEDIA_KIND_PODCAST;
      default:
        break;
    }
  }
  if (m4b) return QO_MEDIA_KIND_AUDIOBOOK;
  return hasVideo ? QO_MEDIA_KIND_MOVIE : QO_MEDIA_KIND_MUSIC;
}

bool ReadFileTags(const char16_t* path, MediaTags& tags) {
  const auto code = ExtensionCodeOf(path);
  MediaInfo info{};
  if (!code || !Inspect(path, *code, info)) return false;

  TagReading reading;
  FileEx file;
  if (file.Open(path)) {
    reading = *code == kCodeMp3 ? ReadMp3Tags(file) : ReadMp4Tags(file);
  }
  const Tags& t = reading.tags;
  MediaTags out{};
  out.structSize = tags.structSize;
  out.mediaKind = MediaKind(t.mediaType, *code == kCodeM4b, info.hasVideo != 0);
  out.durationMs = reading.durationMs.value_or(info.durationMs);
  out.encoderDelay = t.encoderDelay.value_or(0);
  out.encoderPadding = t.encoderPadding.value_or(0);
  out.year = t.year.value_or(0);
  out.trackNumber = t.trackNumber.value_or(0);
  out.trackCount = t.trackCount.value_or(0);
  out.discNumber = t.discNumber.value_or(0);
  out.discCount = t.discCount.value_or(0);
  out.bpm = t.bpm.value_or(0);
  out.compilation = t.compilation.value_or(0);
  CopyCut(out.title, t.title);
  CopyCut(out.artist, t.artist);
  CopyCut(out.albumArtist, t.albumArtist);
  CopyCut(out.album, t.album);
  CopyCut(out.genre, t.genre);
  CopyCut(out.composer, t.composer);
  CopyCut(out.comment, t.comment);
  CopyCut(out.sortTitle, t.sortTitle);
  CopyCut(out.sortArtist, t.sortArtist);
  CopyCut(out.sortAlbum, t.sortAlbum);
  tags = out;
  return true;
}

}  // namespace halyard::media
