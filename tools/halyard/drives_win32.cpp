// The real drives of Windows, whose file system finds names whatever their case by itself.
#include <windows.h>

#include "drives.h"

namespace halyard::tool {

std::vector<HostDrive> ListDrives() {
  std::vector<HostDrive> drives;
  wchar_t roots[128] = {};
  const DWORD units = GetLogicalDriveStringsW(static_cast<DWORD>(std::size(roots)), roots);
  if (units == 0 || units >= std::size(roots)) return drives;
  for (const wchar_t* root = roots; *root != 0; root += wcslen(root) + 1) {
    HostDrive drive;
    for (const wchar_t* c = root; *c != 0; ++c) drive.root.push_back(static_cast<char16_t>(*c));
    drive.removable = GetDriveTypeW(root) == DRIVE_REMOVABLE;
    drive.folder = std::filesystem::path(root);
    drives.push_back(std::move(drive));
  }
  return drives;
}

std::optional<std::filesystem::path> HostPath(std::u16string_view root,
                                              std::u16string_view relative) {
  std::wstring path(root.begin(), root.end());
  path.append(relative.begin(), relative.end());
  return std::filesystem::path(path);
}

}  // namespace halyard::tool
