// The drives of the emulated Windows, named by HALYARD_EMULATED_DRIVES as the library reads it.
#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <map>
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
  // As the library reads the table: a letter, '=', one of its types, ':', a folder that is not
  // empty; an entry of any other form is passed over, and a later entry for a letter wins.
  static constexpr std::string_view kTypes[] = {"removable", "fixed", "remote", "cdrom", "ramdisk"};
  std::map<char, HostDrive> byLetter;
  const char* table = std::getenv("HALYARD_EMULATED_DRIVES");
  std::string_view rest = table == nullptr ? "" : table;
  while (!rest.empty()) {
    const std::size_t end = std::min(rest.find(';'), rest.size());
    const std::string_view entry = rest.substr(0, end);
    rest.remove_prefix(std::min(end + 1, rest.size()));
    const std::size_t colon = entry.find(':');
    if (entry.size() < 3 || entry[1] != '=' || colon == std::string_view::npos) continue;
    const char letter = Capital(entry[0]);
    const std::string_view type = entry.substr(2, colon - 2);
    const std::string_view folder = entry.substr(colon + 1);
    if (letter < 'A' || letter > 'Z' || folder.empty() ||
        std::find(std::begin(kTypes), std::end(kTypes), type) == std::end(kTypes)) {
      continue;
    }
    byLetter[letter] = {std::u16string{static_cast<char16_t>(letter), u':', u'\\'},
                        type == "removable", std::filesystem::path(std::string(folder))};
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
