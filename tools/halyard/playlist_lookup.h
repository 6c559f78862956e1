// The device's playlists as the host names them: read through KvListPlaylists, each id shown as
// 16 hexadecimal digits, and a word from the command line resolved to one playlist by its name or
// its id.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Qo_Halyard.h"

namespace halyard::tool {

struct Playlist {
  std::uint64_t id = 0;
  std::uint32_t kind = 0;  // QO_PLAYLIST_*
  std::uint32_t trackCount = 0;
  std::string name;  // UTF-8
};

// The playlists the device shows, the master first; none (after printing the failure) when the
// listing fails.
std::optional<std::vector<Playlist>> ReadPlaylists(const QoChar* root);

// "0123456789ABCDEF".
std::string IdText(std::uint64_t id);
// "master", "normal", "smart", "podcasts".
std::string KindText(std::uint32_t kind);

// The one playlist whose name or id (16 hexadecimal digits, either case) is `word`; none (after
// printing why: no such playlist, or which ones share the name or the id) otherwise.
std::optional<Playlist> FindPlaylist(const std::vector<Playlist>& playlists, std::string_view word);

// The track ids of a playlist's items in its order; none (after printing the failure) when they
// do not read.
std::optional<std::vector<std::int32_t>> ReadMembers(const QoChar* root, const Playlist& playlist);

}  // namespace halyard::tool
