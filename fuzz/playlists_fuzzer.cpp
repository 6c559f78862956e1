// The playlist readers over any bytes as the device's database: the playlists counted, listed
// into records allocated to the count (at most 64) between guard records, then the members of
// each listed playlist into an array allocated to its count, so that a write past either is
// caught; every name ends inside its field.
#include <algorithm>
#include <cstring>
#include <memory>

#include "Qo_Halyard.h"
#include "harness.h"

namespace {

constexpr std::int32_t kRoom = 64;

void CheckPlaylists(std::int32_t listed, std::int32_t room, const PlaylistDetails* entries) {
  if (listed < 0 && listed != QO_LIST_NOT_READ && listed != QO_LIST_BAD_SIZE &&
      listed != QO_LIST_DAMAGED) {
    halyard::fuzz::Broken("KvListPlaylists gave an unknown code");
  }
  if (listed > room) halyard::fuzz::Broken("KvListPlaylists filled more records than given");
  for (std::int32_t i = 0; i < listed; ++i) {
    const PlaylistDetails& entry = entries[i];
    if (entry.structSize != sizeof entry || entry.reserved != 0) {
      halyard::fuzz::Broken("a playlist record lost its size or its reserved 0");
    }
    if (entry.kind < QO_PLAYLIST_MASTER || entry.kind > QO_PLAYLIST_PODCASTS) {
      halyard::fuzz::Broken("a playlist of no known kind");
    }
    if (std::find(std::begin(entry.name), std::end(entry.name), 0) == std::end(entry.name)) {
      halyard::fuzz::Broken("a playlist name does not end inside its field");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& device = halyard::fuzz::Device::Instance();
  device.PutDatabase(halyard::fuzz::Input(data, size));
  const std::int32_t count = KvListPlaylists(device.Root(), nullptr, 0);
  const std::int32_t room = std::clamp(count, 1, kRoom);
  const auto entries = std::make_unique<PlaylistDetails[]>(static_cast<std::size_t>(room));
  entries[0].structSize = sizeof(PlaylistDetails);
  const std::int32_t listed = KvListPlaylists(device.Root(), entries.get(), room);
  CheckPlaylists(listed, room, entries.get());
  if (count >= 0 && listed >= 0 && listed != std::min(count, room)) {
    halyard::fuzz::Broken("KvListPlaylists counted one number and listed another");
  }
  for (std::int32_t i = 0; i < listed; ++i) {
    const std::int32_t items =
        KvGetPlaylistTracks(device.Root(), entries[i].playlistId, nullptr, 0);
    if (items < 0) halyard::fuzz::Broken("a listed playlist's id names no playlist");
    const auto ids = std::make_unique<std::int32_t[]>(static_cast<std::size_t>(std::max(items, 1)));
    const std::int32_t filled =
        KvGetPlaylistTracks(device.Root(), entries[i].playlistId, ids.get(), items);
    if (filled != items)
      halyard::fuzz::Broken("KvGetPlaylistTracks counted one number and filled another");
  }
  return 0;
}
