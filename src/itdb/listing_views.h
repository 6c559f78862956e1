// What the listings read from a database image, without the model's tree: one walk over the
// whole image (record_walk.h) decides, as for the model, whether it is damaged and finds the data
// set a listing reports; a second walk over that data set alone hands out the records it reports,
// which the listing copies to the host straight away. The views point into the image, which must
// outlive them. Pure: bytes in, views out.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "itdb/byte_view.h"

namespace halyard::itdb {

using Bytes = std::span<const std::byte>;

// The texts of a track the host sees, in the order of TrackView::texts.
enum class TrackText : std::uint8_t {
  Title,
  Artist,
  AlbumArtist,
  Album,
  Genre,
  Composer,
  Location,
};
inline constexpr std::size_t kTrackTextCount = 7;
// The string record type of each TrackText.
[[nodiscard]] std::uint32_t StringTypeOf(TrackText text);

// A track: its header and, of each text, the last string record of its type (a later record of
// a type replaces an earlier one, as the device reads them); empty where it has none.
struct TrackView {
  Bytes header;
  std::array<Bytes, kTrackTextCount> texts{};

  [[nodiscard]] Bytes Text(TrackText text) const { return texts[static_cast<std::size_t>(text)]; }
};

// The data sets the listings read, found by one walk over the whole image: the first type-1 one
// (the tracks) with its track count, and the one of the playlists the device shows (the first
// type-2 one, else the first type-3 one). Each view is the data set's whole record.
struct ListingDataSets {
  std::optional<ByteView> tracks;
  std::size_t trackCount = 0;
  std::optional<ByteView> playlists;
};
// None when the image is damaged.
[[nodiscard]] std::optional<ListingDataSets> FindListingDataSets(Bytes image);

// Calls `visit` with each track of the data set `tracks` in order, until it returns false.
void EachTrack(const ByteView& tracks, const std::function<bool(const TrackView&)>& visit);

// A playlist: its header, its last title string record (empty when none), whether it has smart
// rules (string records 50 or 51) and how many items it has.
struct PlaylistView {
  Bytes header;
  Bytes title;
  bool smartRules = false;
  std::size_t itemCount = 0;
};
// The playlists of the data set `playlists`, in order.
[[nodiscard]] std::vector<PlaylistView> Playlists(const ByteView& playlists);

// Calls `visit` with the track id each item of the first playlist of `playlists` with
// `playlistId` names, in its order, repeats kept (a header too short for the id counts as id 0);
// false when no playlist has that id.
bool EachMember(const ByteView& playlists, std::uint64_t playlistId,
                const std::function<void(std::uint32_t)>& visit);

}  // namespace halyard::itdb
