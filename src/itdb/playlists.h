// The playlists of the lossless model as the device shows them: which data set it reads them
// from, what kind each is, its id, name and members. Pure: the model in, answers out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "itdb/database_model.h"
#include "itdb/listing_views.h"

namespace halyard::itdb {

enum class PlaylistKind : std::uint8_t { Master = 1, Normal = 2, Smart = 3, Podcasts = 4 };

// The playlist list the device shows: that of the type-2 data set, else of the type-3 one; null
// when the database has neither.
[[nodiscard]] const model::Record* ShownPlaylists(const model::Database& database);

// The master flag wins, then the podcast flag, then smart rules (string records 50 and 51).
[[nodiscard]] PlaylistKind KindOf(const model::Record& playlist);
[[nodiscard]] PlaylistKind KindOf(const PlaylistView& playlist);
// The 64-bit id; none for a header too short to hold it.
[[nodiscard]] std::optional<std::uint64_t> PlaylistIdOf(const model::Record& playlist);
[[nodiscard]] std::optional<std::uint64_t> PlaylistIdOf(const PlaylistView& playlist);
// The title (string record 1); empty when there is none.
[[nodiscard]] std::u16string PlaylistName(const model::Record& playlist);
// The track ids its items name, in its order, repeats kept.
[[nodiscard]] std::vector<std::uint32_t> MemberIds(const model::Record& playlist);

// The playlist of `list` with `id`; null when none has it.
[[nodiscard]] const model::Record* FindPlaylist(const model::Record& list, std::uint64_t id);

}  // namespace halyard::itdb
