#include "media/file_tags.h"

#include "media/source_probe.h"

namespace halyard::media {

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
  SourceProbe probe;
  return probe.Open(path) && probe.ReadTags(tags);
}

}  // namespace halyard::media
