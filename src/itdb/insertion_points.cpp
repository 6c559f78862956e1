#include "itdb/insert_track.h"
#include "itdb/layout.h"

namespace halyard::itdb {
namespace {

bool SomeTrackHasId(const DatabaseMap& map, std::uint32_t id) {
  ChildCursor tracks(map.trackList.bytes, map.trackListHeader.end() - map.trackList.start());
  for (std::int32_t i = 0; i < map.trackListHeader.count; ++i) {
    const auto track = tracks.Next(mhit::kTag, mhit::kMinHeader);
    if (track && *track->bytes.U32LE(mhit::kUniqueId) == id) return true;
  }
  return false;
}

std::uint32_t ChooseId(const DatabaseMap& map) {
  if (map.trackListHeader.count == 0) return 1;
  const std::uint32_t next = map.lastUniqueId + 1;
  // Above the largest identifier nobody can have it; at or below it, look.
  if (next > map.largestUniqueId || !SomeTrackHasId(map, next)) return next;
  return map.largestUniqueId + 1;
}

}  // namespace

std::optional<InsertionPoints> FindInsertionPoints(std::span<const std::byte> image) {
  auto map = MapDatabase(ByteView(image), SortIndexRule::AtLeastHeader);
  if (!map) return std::nullopt;
  const auto newId = static_cast<std::int32_t>(ChooseId(*map));
  return InsertionPoints{*map, newId};
}

}  // namespace halyard::itdb
