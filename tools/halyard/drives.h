// The drives of this computer as the sample host sees them, and the files on them: on Windows
// the real drives; on Linux the drives of the emulated Windows, which the library and the host
// both take from HALYARD_EMULATED_DRIVES ("E=removable:/home/me/ipod;H=fixed:/tmp/h").
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halyard::tool {

struct HostDrive {
  std::u16string root;  // "E:\"
  bool removable = false;
  std::filesystem::path folder;  // where its files are on this machine
};

// Every drive, in the order of their letters.
std::vector<HostDrive> ListDrives();

// Where `relative` (names separated by '\') under the drive root `root` is on this machine,
// its names found as Windows finds them, whatever their letters' case; a name that is not there
// is taken as written. None when no drive has that root.
std::optional<std::filesystem::path> HostPath(std::u16string_view root,
                                              std::u16string_view relative);

// The first removable drive other than A: that holds the folder iPod_Control\iTunes, as the
// library looks for the device; none when no drive does.
std::optional<HostDrive> FindDevice();

}  // namespace halyard::tool
