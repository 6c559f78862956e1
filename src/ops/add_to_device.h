// Putting one media file onto the device as a new track: the body of KvWriteMusicEx.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "Qo_Halyard.h"
#include "ops/shuffle_files.h"
#include "platform/platform.h"
#include "signing/hash58.h"

namespace halyard::ops {

// Runs once the export's boundary check has passed (`sourcePath` and `title` given,
// `durationMs` not negative). Finds the device unless `drive` names its root (an empty root
// makes every device path relative to the current folder), checks that the database and the
// source open and that the source fits the free space with 1,000,000 bytes to spare, makes
// iPod_Control\Music\F23, loads the database and refuses the later kind, copies the source
// there under a generated name with messages 4026 to `progressWindow`, describes the copy in
// `entry`, inserts the track into a rewritten database and reports the space into `space`.
// Returns the export's result: 0 added; 1 the source does not open, or the copy's path on the
// device would not fit a TrackEntry (refused before anything is logged or touched); 2 too
// little space; 3 the copy failed; 4 no device or no database; 5 a folder not made, the later
// kind, or the insertion failed; 6 the database not read. Every outcome but 2 and the early 1
// ends with the "Write to iPod Mark" line; a copy made for a failed add is deleted again.
[[nodiscard]] std::int32_t AddToDevice(const char16_t* sourcePath, const char16_t* title,
                                       std::int32_t durationMs, const char16_t* drive,
                                       TrackEntry* entry, platform::WindowHandle progressWindow,
                                       DeviceSpace* space);

// The add's last step: enters the copy at `devicePath` (a path from a drive root) into the
// database `image`, as loaded from `databasePath`, and replaces the database file. Writes the
// new identifier into `newIdOut` (when given); 0 when the database is damaged and no identifier
// can be chosen. True when the new database was written; false when the database is damaged or
// of the later kind, memory cannot be had, or the file could not be replaced, and then the
// device holds the database as it was. `asRead`, when given, is the file as it was read and
// `image` that with what the device recorded merged: a failed replacement puts `asRead` back.
// The new database is signed with `signingKey` when given, and on a `shuffle` its iTunesSD
// written with it.
[[nodiscard]] bool EnterTrack(const char16_t* databasePath, const char16_t* devicePath,
                              std::span<const std::byte> image, const char16_t* title,
                              std::uint32_t durationMs, std::int32_t* newIdOut,
                              std::span<const std::byte> asRead = {},
                              const std::optional<signing::Hash58Key>& signingKey = std::nullopt,
                              const std::optional<ShuffleDevice>& shuffle = std::nullopt);

}  // namespace halyard::ops
