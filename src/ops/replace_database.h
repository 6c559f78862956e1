// The one routine that puts a new database on the device, used by the insertion and the deletion.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "signing/hash58.h"

namespace halyard::ops {

// Replaces the file at `databasePath` by `newImage` and keeps the file as it was under
// `databasePath` + ".bak", in this order: delete the old backup, rename the database to the
// backup name, create the database anew, write the new image in one write, flush it. Neither the
// delete nor the rename is required to succeed: when the rename failed the new image is written
// over the old file.
//
// The device is never left without a database: when the create, the write or the flush fails,
// the partial new file is removed and the backup renamed back; where there is no backup of this
// call to put back (the rename had failed, so the create truncated the old file, or the rename
// back fails), `oldImage` (the database as it was read) is written to `databasePath` instead.
// True when the new image is on the device; false when the device holds the old database.
[[nodiscard]] bool ReplaceDatabaseFile(const char16_t* databasePath,
                                       std::span<const std::byte> oldImage,
                                       std::span<const std::byte> newImage);

// The write step of every rewrite: signs `newImage` in place with `key` when one is given (the
// last change to its bytes), then replaces the file as ReplaceDatabaseFile does. False, with the
// device unchanged, when the image cannot be signed.
[[nodiscard]] bool ReplaceDatabase(const char16_t* databasePath,
                                   std::span<const std::byte> oldImage,
                                   std::span<std::byte> newImage,
                                   const std::optional<signing::Hash58Key>& key);

}  // namespace halyard::ops
