#include "itdb/new_playlist.h"

#include <algorithm>

#include "itdb/extended_writer.h"
#include "itdb/layout.h"
#include "itdb/track_fields.h"

namespace halyard::itdb {
namespace {

namespace pf = fields::playlist;
using model::Kind;
using model::Record;

std::uint32_t HeaderLengthFor(const Record& list) {
  const auto first = std::find_if(list.children.begin(), list.children.end(),
                                  [](const Record& r) { return r.kind == Kind::Playlist; });
  if (first == list.children.end()) return pf::kHeaderSize;
  const auto length = static_cast<std::uint32_t>(first->header.size());
  return length > pf::kStringCount16 + 2 ? length : pf::kHeaderSize;
}

}  // namespace

Record MakeNormalPlaylist(const Record& list, std::uint64_t id, std::u16string_view name,
                          std::span<const std::uint32_t> trackIds, std::uint32_t created,
                          const Record* settings) {
  Record playlist = model::MakeRecord(Kind::Playlist, mhyp::kTag, HeaderLengthFor(list));
  playlist.SetU32(pf::kCreatedTime, created);
  playlist.SetU64(pf::kPlaylistId, id);
  playlist.SetU16(pf::kStringCount16, 1);
  playlist.children.push_back(model::MakeTextString(fields::string_type::kTitle, name));
  if (settings != nullptr) playlist.children.push_back(*settings);
  for (std::size_t i = 0; i < trackIds.size(); ++i) {
    playlist.children.push_back(
        MakePlaylistItem(trackIds[i], static_cast<std::uint32_t>(i), created));
  }
  return playlist;
}

}  // namespace halyard::itdb
