// The one routine that puts a new database on the device, used by the insertion and the deletion.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "ops/shuffle_files.h"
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
//
// With a `companion` (a shuffle's iTunesSD, which must never go with another database than its
// own), the two change together: the companion's new image is written and flushed under its
// name + ".new" first; then its old backup is deleted and the file renamed to its backup name;
// then the database's old backup is deleted and the database renamed to its backup; then the
// new companion takes its name; then the database is created and written. At every step the
// pair a start-up finds is the old one or the new one, by this rule: while the database is
// whole, the companion is the file under its name (else its backup); while it is not, the
// companion is its backup (none when there is no backup). On a failure both are put back.
struct CompanionFile {
  const char16_t* path;
  std::span<const std::byte> image;
};
[[nodiscard]] bool ReplaceDatabaseFile(const char16_t* databasePath,
                                       std::span<const std::byte> oldImage,
                                       std::span<const std::byte> newImage,
                                       const CompanionFile* companion = nullptr);

// The write step of every rewrite: signs `newImage` in place with `key` when one is given (the
// last change to its bytes), then replaces the file as ReplaceDatabaseFile does; on a `shuffle`,
// with the iTunesSD of `newImage` beside it as its companion, else with `artwork` (the
// ArtworkDB) when given. False, with the device unchanged, when the image cannot be signed or
// its iTunesSD cannot be made, and for both a shuffle and an ArtworkDB (a shuffle shows no art).
[[nodiscard]] bool ReplaceDatabase(const char16_t* databasePath,
                                   std::span<const std::byte> oldImage,
                                   std::span<std::byte> newImage,
                                   const std::optional<signing::Hash58Key>& key,
                                   const std::optional<ShuffleDevice>& shuffle,
                                   const CompanionFile* artwork = nullptr);

}  // namespace halyard::ops
