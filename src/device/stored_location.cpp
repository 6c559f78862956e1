#include "device/stored_location.h"

namespace halyard::device {
namespace {

char16_t FoldAscii(char16_t unit) {
  return unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - 0x20) : unit;
}

bool StartsWithFolded(std::u16string_view text, std::u16string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (FoldAscii(text[i]) != FoldAscii(prefix[i])) return false;
  }
  return true;
}

bool IsPathSeparator(char16_t unit) {
  return unit == kLocationSeparator || unit == u'\\' || unit == u'/';
}

// True for a name of dots and spaces only: Windows reads "." and ".." as steps through the
// folders, and drops the trailing dots and spaces of any other, leaving no name to open. An
// empty name (two separators in a row) is passed over as Windows passes over a run of them.
bool IsDotsAndSpaces(std::u16string_view name) {
  if (name.empty()) return false;
  for (const char16_t unit : name) {
    if (unit != u'.' && unit != u' ') return false;
  }
  return true;
}

// True when `names` name something below the root and nothing that could lead elsewhere.
bool NameAFileBelowTheRoot(std::u16string_view names) {
  bool any = false;
  std::size_t start = 0;
  while (start <= names.size()) {
    std::size_t end = start;
    while (end < names.size() && !IsPathSeparator(names[end])) ++end;
    const std::u16string_view name = names.substr(start, end - start);
    if (IsDotsAndSpaces(name)) return false;
    any = any || !name.empty();
    start = end + 1;
  }
  return any;
}

// The location after its leading ':'; the whole of one without it.
std::u16string_view NamesOf(std::u16string_view location) {
  if (!location.empty() && location.front() == kLocationSeparator) location.remove_prefix(1);
  return location;
}

}  // namespace

std::optional<std::u16string> LocationOfPath(std::u16string_view root, std::u16string_view path) {
  if (path.size() <= root.size() || !StartsWithFolded(path, root)) return std::nullopt;
  std::u16string location(1, kLocationSeparator);
  for (const char16_t unit : path.substr(root.size())) location += LocationUnitOf(unit);
  return location;
}

std::optional<DevicePath> PathOfLocation(std::u16string_view root, std::u16string_view location) {
  if (location.empty() || location.front() != kLocationSeparator) return std::nullopt;
  const std::u16string_view names = NamesOf(location);
  if (!NameAFileBelowTheRoot(names)) return std::nullopt;
  DevicePath path;
  if (!path.Append(root)) return std::nullopt;
  for (const char16_t unit : names) {
    if (!path.Append(PathUnitOf(unit))) return std::nullopt;
  }
  return path;
}

std::u16string ShownPathOfLocation(std::u16string_view root, std::u16string_view location) {
  if (location.empty()) return {};
  std::u16string path(root);
  for (const char16_t unit : NamesOf(location)) path += PathUnitOf(unit);
  return path;
}

}  // namespace halyard::device
