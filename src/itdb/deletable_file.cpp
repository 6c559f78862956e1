#include "itdb/deletable_file.h"

#include <string>

#include "text/windows_path.h"

namespace halyard::itdb {
namespace {

constexpr std::u16string_view kMusicFolder[] = {u"iPod_Control", u"Music"};
constexpr std::uint32_t kLocationType = 2;

// True when the location of a track names the file whose names below the root are `file`.
bool NamesFile(std::u16string_view location, std::span<const std::u16string_view> file) {
  const auto names = text::SplitNames(location, u":\\/");
  if (names.size() != file.size()) return false;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // A location holding a '~' may be the short alias of the file's long name.
    if (names[i].find(u'~') != std::u16string_view::npos) continue;
    if (!text::SameNameLoosely(names[i], file[i])) return false;
  }
  return true;
}

}  // namespace

std::optional<std::vector<std::u16string_view>> MusicFileNames(std::u16string_view root,
                                                               std::u16string_view mediaPath) {
  const auto rootNames = text::SplitPath(root);
  auto pathNames = text::SplitPath(mediaPath);
  if (!rootNames || !pathNames) return std::nullopt;
  const std::size_t musicDepth = rootNames->size() + std::size(kMusicFolder);
  if (pathNames->size() <= musicDepth) return std::nullopt;
  for (std::size_t i = 0; i < rootNames->size(); ++i) {
    if (!text::SameNameStrictly((*rootNames)[i], (*pathNames)[i])) return std::nullopt;
  }
  for (std::size_t i = 0; i < std::size(kMusicFolder); ++i) {
    if (!text::SameNameStrictly(kMusicFolder[i], (*pathNames)[rootNames->size() + i])) {
      return std::nullopt;
    }
  }
  pathNames->erase(pathNames->begin(),
                   pathNames->begin() + static_cast<std::ptrdiff_t>(rootNames->size()));
  return pathNames;
}

bool AnyTrackMayName(const model::Database& database, std::span<const std::u16string_view> file) {
  const model::Record* tracks = model::TrackList(database);
  if (tracks == nullptr) return false;
  for (const model::Record& track : tracks->children) {
    for (const model::Record& string : track.children) {
      if (model::StringType(string) != kLocationType) continue;
      const auto location = model::TextOf(string);
      if (!location || NamesFile(*location, file)) return true;
    }
  }
  return false;
}

bool IsDeletableMediaFile(std::u16string_view root, std::u16string_view mediaPath,
                          const model::Database& remaining) {
  const auto file = MusicFileNames(root, mediaPath);
  if (!file) return false;
  // A database without a track list to go by may name the file anywhere.
  if (model::TrackList(remaining) == nullptr) return false;
  return !AnyTrackMayName(remaining, *file);
}

}  // namespace halyard::itdb
