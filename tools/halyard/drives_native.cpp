// The drives of the emulated Windows, named by HALYARD_EMULATED_DRIVES as the library reads it.
#include <algorithm>
#include <cstdlib>
#include <system_error>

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
  std::vector<HostDrive> drives;
  const char* table = std::getenv("HALYARD_EMULATED_DRIVES");
  std::string_view rest = table == nullptr ? "" : table;
  while (!rest.empty()) {
    const std::size_t end = std::min(rest.find(';'), rest.size());
    const std::string_view entry = rest.substr(0, end);
    rest.remove_prefix(std::min(end + 1, rest.size()));
    const std::size_t colon = entry.find(':');
    if (entry.size() < 3 || entry[1] != '=' || colon == std::string_view::npos) continue;
    const char letter = Capital(entry[0]);
    if (letter < 'A' || letter > 'Z') continue;
    drives.push_back({std::u16string{static_cast<char16_t>(letter), u':', u'\\'},
                      entry.substr(2, colon - 2) == "removable",
                      std::filesystem::path(std::string(entry.substr(colon + 1)))});
  }
  std::sort(drives.begin(), drives.end(),
            [](const HostDrive& a, const HostDrive& b) { return a.root < b.root; });
  return drives;
}

std::optional<std::filesystem::path> HostPath(std::u16string_view root,
                                              std::u16string_view relative) {
  for (const HostDrive& drive : ListDrives()) {
    if (drive.root.size() != root.size() || Capital(static_cast<char>(root[0])) != drive.root[0] ||
        root.substr(1) != std::u16string_view(drive.root).substr(1)) {
      continue;
    }
    std::filesystem::path path = drive.folder;
    std::string name;
    for (const char16_t unit : relative) {
      if (unit == u'\\') {
        if (!name.empty()) path = Child(path, name);
        name.clear();
      } else {
        name.push_back(static_cast<char>(unit));  // the device's own names are ASCII
      }
    }
    if (!name.empty()) path = Child(path, name);
    return path;
  }
  return std::nullopt;
}

}  // namespace halyard::tool
