// A normal playlist record made for a playlist list, as the playlist writers and the On-The-Go
// merge both add one: the list's own header length, a title, its items made as the master's are.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "itdb/database_model.h"

namespace halyard::itdb {

// A playlist for `list` with `id` and the title `name`, created at `created` (seconds since
// 1904-01-01, also its items' time), one item per entry of `trackIds` in that order, and a copy
// of `settings` after the title when given. Its header is as long as the list's first
// playlist's, or the full length when that one holds no more than the fields up to the string
// count; fields past a short header are left out, as the software that wrote the list did.
[[nodiscard]] model::Record MakeNormalPlaylist(const model::Record& list, std::uint64_t id,
                                               std::u16string_view name,
                                               std::span<const std::uint32_t> trackIds,
                                               std::uint32_t created,
                                               const model::Record* settings = nullptr);

}  // namespace halyard::itdb
