/*
 * Builds one playlist record from the front: header fields, then title, optional settings and
 * items, so the strings stand ahead of the first item, where SetTitle and SetMembers look for
 * them.
 */
#include "itdb/new_playlist.h"

#include <algorithm>

#include "itdb/extended_writer.h"
#include "itdb/layout.h"

namespace halyard::itdb {
namespace {

using model::Kind;
using model::Record;

std::uint32_t HeaderLengthFor(const Record& list) {
  const auto first = std::find_if(list.children.begin(), list.children.end(),
                                  [](const Record& r) { return r.kind == Kind::Playlist; });
  if (first == list.children.end()) return mhyp::kHeaderSize;
  const auto length = static_cast<std::uint32_t>(first->header.size());
  // The comparison is strict: a header that ends right after the string count gets the full
  // length. Any length returned therefore has room for that count, which MakeNormalPlaylist writes
  // without testing.
  return length > mhyp::kStringCount16 + 2 ? length : mhyp::kHeaderSize;
}

}  // namespace

Record MakeNormalPlaylist(const Record& list, std::uint64_t id, std::u16string_view name,
                          std::span<const std::uint32_t> trackIds, std::uint32_t created,
                          const Record* settings) {
  Record playlist = model::MakeRecord(Kind::Playlist, mhyp::kTag, HeaderLengthFor(list));
  playlist.SetU32(mhyp::kCreatedTime, created);
  playlist.SetU64(mhyp::kPlaylistId, id);
  playlist.SetU16(mhyp::kStringCount16, 1);
  playlist.children.push_back(model::MakeTextString(mhod::kTypeTitle, name));
  if (settings != nullptr) playlist.children.push_back(*settings);
  for (std::size_t i = 0; i < trackIds.size(); ++i) {
    // The index is the item's position, so a track listed twice gets two items.
    playlist.children.push_back(
        MakePlaylistItem(trackIds[i], static_cast<std::uint32_t>(i), created));
  }
  return playlist;
}

}  // namespace halyard::itdb
