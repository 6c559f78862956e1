// Windows paths taken apart as Windows resolves them, for deciding which file a path names
// without asking the file system.
//
// A path is split into its drive ("E:") and its names; runs of separators (\ or /) count as
// one, and each name loses its trailing dots and spaces, as Windows drops them. Two names are
// the same when they match without regard to letter case: strictly with only a-z folded, or
// loosely with the cased letters of the common scripts folded as well.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace halyard::text {

// The drive and the names of an absolute path ("E:\a\b"); none for any other form (relative,
// drive-relative "E:a", UNC, "\\?\"), and for a path whose names Windows could resolve to
// another file than they spell: "." or "..", a name of dots and spaces only, a stream (':'), a
// wildcard, a character a file name cannot hold, or a '~' (a short-name alias).
[[nodiscard]] std::optional<std::vector<std::u16string_view>> SplitPath(std::u16string_view path);

// The names of `text` split at any of `separators`, empty ones dropped, each without its
// trailing dots and spaces; nothing is refused.
[[nodiscard]] std::vector<std::u16string_view> SplitNames(std::u16string_view text,
                                                          std::u16string_view separators);

// a-z folded to A-Z, every other unit compared exactly.
[[nodiscard]] bool SameNameStrictly(std::u16string_view a, std::u16string_view b);
// Letters of Latin, Greek and Cyrillic (and the full-width forms) folded as well: never
// different where Windows finds the same name, though it may find two names the same that
// Windows tells apart.
[[nodiscard]] bool SameNameLoosely(std::u16string_view a, std::u16string_view b);

}  // namespace halyard::text
