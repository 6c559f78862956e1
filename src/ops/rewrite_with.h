// What the playlist writers share: the device held, its database loaded for writing, one change
// made to the model, the database replaced with its backup, the space reported. Every failure is
// logged as "<export> error: ..." and leaves the device as it was.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "Qo_Halyard.h"
#include "itdb/database_model.h"
#include "text/fixed_string.h"

namespace halyard::ops {

// Makes the change to the loaded model; QO_RESULT_OK to write it, else the call's result (the
// change logs why, and nothing is written).
using ModelChange = std::function<std::int32_t(itdb::model::Database&)>;

// A file that a change rewrites too (the ArtworkDB), replaced together with the database as its
// companion: the change sets `image` to its new bytes, or leaves it empty to leave it alone.
struct RewrittenBeside {
  DevicePath path;
  std::optional<std::vector<std::byte>> image;
};

// 0 done; 1 a drive longer than a root; 4; 19; the loading's refusals (6, 8, 11, ...); the
// change's result; 5 not rewritten (the previous database is back, and `beside`'s file with it).
[[nodiscard]] std::int32_t RewriteWith(const char16_t* exportName, const char16_t* drive,
                                       const ModelChange& change, DeviceSpace* space,
                                       RewrittenBeside* beside = nullptr);

}  // namespace halyard::ops
