// The drives of the emulated Windows, named by HALYARD_EMULATED_DRIVES and read by the library's
// own parser of it.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <system_error>

#include "drive_table.h"
#include "drives.h"

namespace halyard::tool {
namespace {

char Capital(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Names compare as Windows compares them: letters without regard to case, trailing dots and
// spaces dropped.
std::string_view Trimmed(std::string_view name) {
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.remove_suffix(1);
  return name;
}

bool SameName(std::string_view a, std::string_view b) {
  a = Trimmed(a);
  b = Trimmed(b);
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Capital(a[i]) != Capital(b[i])) return false;
  }
  return true;
}

// The entry of `folder` named `name` as Windows would find it; `name` itself when none is.
std::filesystem::path Child(const std::filesystem::path& folder, std::string_view name) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (SameName(entry.path().filename().string(), name)) return entry.path();
  }
  return folder / std::string(name);
}

}  // namespace

std::vector<HostDrive> ListDrives() {
  std::map<char, HostDrive> byLetter;
  const char* table = std::getenv("HALYARD_EMULATED_DRIVES");
  for (auto& entry : platform::drive_table::Parse(table == nullptr ? "" : table)) {
    byLetter[entry.letter] = {std::u16string{static_cast<char16_t>(entry.letter), u':', u'\\'},
                              entry.type == "removable", std::filesystem::path(entry.folder)};
  }
  std::vector<HostDrive> drives;
  for (auto& [letter, drive] : byLetter) drives.push_back(std::move(drive));
  return drives;
}

std::optional<std::filesystem::path> HostPath(std::u16string_view root,
                                              std::u16string_view relative) {
  // Only a-z fold: a drive letter beyond ASCII names no drive.
  const auto capital = [](char16_t unit) {
    return unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - u'a' + u'A') : unit;
  };
  for (const HostDrive& drive : ListDrives()) {
    if (drive.root.size() != root.size() ||
        !std::equal(root.begin(), root.end(), drive.root.begin(),
                    [&](char16_t a, char16_t b) { return capital(a) == b; })) {
      continue;
    }
    std::filesystem::path path = drive.folder;
    std::u16string name;
    // Each name whole in UTF-16, so that the path's UTF-8 form on this machine is the library's.
    const auto take = [&] {
      if (!name.empty()) path = Child(path, std::filesystem::path(name).string());
      name.clear();
    };
    for (const char16_t unit : relative) {
      if (unit == u'\\') {
        take();
      } else {
        name.push_back(unit);
      }
    }
    take();
    return path;
  }
  return std::nullopt;
}

}  // namespace halyard::tool
