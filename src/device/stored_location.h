// A track's stored location and the path of its file on the device. A location spells the
// file's names below the device root, each after a ':' (":iPod_Control:Music:F00:ABCD.mp3");
// the path is the drive root ("E:\") followed by the same names with '\' between them. Names
// keep their spelling both ways: Windows itself ignores letter case and drops a name's trailing
// dots and spaces when it opens the file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "text/fixed_string.h"

namespace halyard::device {

inline constexpr char16_t kLocationSeparator = u':';

// A unit of a device path as a location holds it, and back; every other unit is kept.
[[nodiscard]] constexpr char16_t LocationUnitOf(char16_t pathUnit) {
  return pathUnit == u'\\' ? kLocationSeparator : pathUnit;
}
[[nodiscard]] constexpr char16_t PathUnitOf(char16_t locationUnit) {
  return locationUnit == kLocationSeparator ? u'\\' : locationUnit;
}

// The location of the file at `path` on the device whose drive root is `root`: ':' and the part
// of `path` after `root`, each '\' as ':'. None when `path` does not start with `root` (letters
// a-z matched in either case) or names nothing after it.
[[nodiscard]] std::optional<std::u16string> LocationOfPath(std::u16string_view root,
                                                           std::u16string_view path);

// The path of the file `location` names on the device whose drive root is `root`. None for a
// location without the leading ':', one that names no file (empty, or separators only), one with
// a name Windows would not resolve as spelled ("." or "..", dots and spaces only: such a path
// may lead outside the root), and one whose path would not fit a DevicePath.
[[nodiscard]] std::optional<DevicePath> PathOfLocation(std::u16string_view root,
                                                       std::u16string_view location);

// The path a track's record shows for `location`, which is never refused: the root and the
// location after its leading ':' (a location without one is taken whole) with each ':' as '\';
// empty for an empty location.
[[nodiscard]] std::u16string ShownPathOfLocation(std::u16string_view root,
                                                 std::u16string_view location);

}  // namespace halyard::device
