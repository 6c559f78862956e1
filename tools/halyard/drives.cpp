#include "drives.h"

#include <system_error>

namespace halyard::tool {

std::optional<HostDrive> FindDevice() {
  for (const HostDrive& drive : ListDrives()) {
    if (!drive.removable || drive.root.front() == u'A') continue;
    const auto folder = HostPath(drive.root, u"iPod_Control\\iTunes");
    std::error_code error;
    if (folder && std::filesystem::is_directory(*folder, error)) return drive;
  }
  return std::nullopt;
}

}  // namespace halyard::tool
