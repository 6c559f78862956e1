// The result and log line of a playlist edit the codec refused.
#pragma once

#include <cstdint>

#include "itdb/playlist_edit.h"

namespace halyard::ops {

// QO_RESULT_OK for Done; otherwise logs "<export> error: ..." and returns the refusal's code.
[[nodiscard]] std::int32_t EditResult(const char16_t* exportName, itdb::PlaylistEdit outcome,
                                      std::uint64_t playlistId);

}  // namespace halyard::ops
