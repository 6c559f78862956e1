// A blank database put on a device through KvInitDevice in place of whatever database it holds,
// without losing that one: the old files are kept aside under names of their own, never deleted.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Qo_Halyard.h"

namespace halyard::tool {

// Renames `file` to the first free name of "<name>.damaged", "<name>.damaged.2", ... beside it
// and returns that name; none, with `error` saying why, when it cannot.
std::optional<std::filesystem::path> KeepAsDamaged(const std::filesystem::path& file,
                                                   std::string& error);

// What PutBlankDatabase did.
struct BlankDatabaseOutcome {
  bool written = false;
  std::int32_t result = QO_RESULT_OK;         // KvInitDevice's, when it was called
  std::string error;                          // why not, when not written
  std::vector<std::filesystem::path> keptAs;  // where the files that were there went
};

// Keeps `database` (this machine's path of the device's iTunesDB) and its backup
// (`database` + ".bak") aside with KeepAsDamaged when they are there, then sets the device at
// `drive` up with KvInitDevice, the master playlist named `name` (empty: the library's own).
// When that fails, the files kept aside go back under their own names.
BlankDatabaseOutcome PutBlankDatabase(const std::filesystem::path& database,
                                      const std::basic_string<QoChar>& drive,
                                      const std::basic_string<QoChar>& name);

}  // namespace halyard::tool
