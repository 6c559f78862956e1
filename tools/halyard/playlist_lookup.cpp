/*
 * Turns a name or id typed by the user into one playlist of the device and the track ids in it.
 * ReadPlaylists fetches the listing, FindPlaylist picks the single match from it, and ReadMembers
 * then reads the items by that playlist's id. IdText produces the digits for display and also for
 * matching, so an id can be typed back as shown. The reading and finding functions print their own
 * failure and return nothing, so a caller only has to stop.
 */
#include "playlist_lookup.h"

#include <algorithm>

#include "command.h"
#include "result_text.h"

namespace halyard::tool {

std::optional<std::vector<Playlist>> ReadPlaylists(const QoChar* root) {
  const int32_t count = KvListPlaylists(root, nullptr, 0);
  if (count < 0) {
    FailWithResult(Export::ListPlaylists, count, "list the playlists");
    return std::nullopt;
  }
  // One more than counted, so that a playlist made between the two calls is not cut off.
  std::vector<PlaylistDetails> details(static_cast<std::size_t>(count) + 1);
  // The spare element makes details[0] exist even when the device has no playlists.
  details[0].structSize = sizeof(PlaylistDetails);
  const int32_t listed =
      KvListPlaylists(root, details.data(), static_cast<int32_t>(details.size()));
  if (listed < 0) {
    FailWithResult(Export::ListPlaylists, listed, "list the playlists");
    return std::nullopt;
  }
  std::vector<Playlist> playlists;
  for (int32_t i = 0; i < listed; ++i) {
    const PlaylistDetails& d = details[static_cast<std::size_t>(i)];
    playlists.push_back({d.playlistId, d.kind, d.trackCount, FromQo(d.name)});
  }
  return playlists;
}

std::string IdText(std::uint64_t id) {
  std::string text(16, '0');
  // Fills from the last digit backwards, four bits at a time: 0x2F puts F at index 15 and 2 at
  // index 14, and the rest stay 0.
  for (std::size_t i = 16; i-- > 0; id >>= 4) text[i] = "0123456789ABCDEF"[id & 0xF];
  return text;
}

std::string KindText(std::uint32_t kind) {
  switch (kind) {
    case QO_PLAYLIST_MASTER:
      return "master";
    case QO_PLAYLIST_NORMAL:
      return "normal";
    case QO_PLAYLIST_SMART:
      return "smart";
    case QO_PLAYLIST_PODCASTS:
      return "podcasts";
    default:
      // A kind not listed above stays visible by its number, such as "kind 7".
      return "kind " + std::to_string(kind);
  }
}

namespace {

// All 16 digits are required, so "2F" can match a name but not an id.
bool SameId(std::string_view word, std::uint64_t id) {
  if (word.size() != 16) return false;
  const std::string text = IdText(id);
  for (std::size_t i = 0; i < 16; ++i) {
    // Subtracting 32 turns a-f into the A-F that IdText writes.
    const char c = word[i] >= 'a' && word[i] <= 'f' ? static_cast<char>(word[i] - 32) : word[i];
    if (c != text[i]) return false;
  }
  return true;
}

}  // namespace

std::optional<Playlist> FindPlaylist(const std::vector<Playlist>& playlists,
                                     std::string_view word) {
  std::vector<const Playlist*> found;
  bool byId = false;
  for (const Playlist& playlist : playlists) {
    const bool sameId = SameId(word, playlist.id);
    // A playlist matching by both name and id is added once. One playlist's name may equal
    // another's id; then both are found and the word is ambiguous.
    if (playlist.name == word || sameId) found.push_back(&playlist);
    byId = byId || sameId;
  }
  if (found.size() == 1) return *found[0];
  const std::string quoted = "\"" + std::string(word) + "\"";
  if (found.empty()) {
    Fail("there is no playlist " + quoted + " on the device (see halyard playlists)");
    return std::nullopt;
  }
  std::string ids;
  for (const Playlist* playlist : found) ids += (ids.empty() ? "" : ", ") + IdText(playlist->id);
  // Playlists without an id of their own all have 0, and are told apart by their names.
  Fail(std::to_string(found.size()) + " playlists " + (byId ? "answer to " : "are named ") +
       quoted + " (ids " + ids + "); name one by " + (byId ? "its name" : "its id"));
  return std::nullopt;
}

std::optional<std::vector<std::int32_t>> ReadMembers(const QoChar* root, const Playlist& playlist) {
  const std::string action = "read playlist " + IdText(playlist.id);
  const int32_t count = KvGetPlaylistTracks(root, playlist.id, nullptr, 0);
  if (count < 0) {
    FailWithResult(Export::GetPlaylistTracks, count, action);
    return std::nullopt;
  }
  std::vector<std::int32_t> members(static_cast<std::size_t>(count));
  // Takes no spare element, unlike ReadPlaylists: the buffer holds exactly the items counted.
  const int32_t filled = KvGetPlaylistTracks(root, playlist.id, members.data(), count);
  if (filled < 0) {
    FailWithResult(Export::GetPlaylistTracks, filled, action);
    return std::nullopt;
  }
  // Shrinks the list when fewer items came back than were counted (5 counted, 3 filled: 3 kept),
  // and never grows it past what the buffer held.
  members.resize(static_cast<std::size_t>(std::min(filled, count)));
  return members;
}

}  // namespace halyard::tool
