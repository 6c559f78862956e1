// The database of a blank device, and putting it in place of whatever database a device holds
// without losing that one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace halyard::tool {

// The database of a freshly restored device: no tracks and the master playlist alone, in three
// data sets in the order the device keeps them: the track list, the playlists, and the
// playlists again (the copy that the library rewrites on every change).
std::vector<std::uint8_t> BlankDatabase();

// Renames `file` to the first free name of "<name>.damaged", "<name>.damaged.2", ... beside it
// and returns that name; none, with `error` saying why, when it cannot.
std::optional<std::filesystem::path> KeepAsDamaged(const std::filesystem::path& file,
                                                   std::string& error);

// What PutBlankDatabase did.
struct BlankDatabaseOutcome {
  bool written = false;
  std::string error;                          // why not, when not written
  std::vector<std::filesystem::path> keptAs;  // where the files that were there went
};

// Writes the blank database as `database` (the folder must exist). It is written beside it
// first; only then are `database` and its backup (`database` + ".bak"), when there, kept aside
// (KeepAsDamaged), and the new file takes its place. Nothing is ever deleted.
BlankDatabaseOutcome PutBlankDatabase(const std::filesystem::path& database);

}  // namespace halyard::tool
