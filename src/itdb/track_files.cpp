#include "itdb/track_files.h"

#include "text/windows_path.h"

namespace halyard::itdb {
namespace {

constexpr std::uint32_t kLocationType = 2;

}  // namespace

std::vector<std::u16string> FileNamesIn(const model::Database& database,
                                        std::span<const std::u16string_view> folder) {
  std::vector<std::u16string> names;
  const model::Record* tracks = model::TrackList(database);
  if (tracks == nullptr) return names;
  for (const model::Record& track : tracks->children) {
    for (const model::Record& string : track.children) {
      if (model::StringType(string) != kLocationType) continue;
      const auto location = model::TextOf(string);
      if (!location) continue;
      const auto parts = text::SplitNames(*location, u":\\/");
      if (parts.size() != folder.size() + 1) continue;
      bool inFolder = true;
      for (std::size_t i = 0; i < folder.size() && inFolder; ++i) {
        inFolder = text::SameNameLoosely(parts[i], folder[i]);
      }
      if (inFolder) names.emplace_back(parts.back());
    }
  }
  return names;
}

}  // namespace halyard::itdb
