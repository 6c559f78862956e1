#include "text/windows_path.h"

namespace halyard::text {
namespace {

bool IsSeparator(char16_t unit) {
  return unit == u'\\' || unit == u'/';
}

std::u16string_view TrimName(std::u16string_view name) {
  while (!name.empty() && (name.back() == u'.' || name.back() == u' ')) name.remove_suffix(1);
  return name;
}

// Characters that never stand in a file name, or make a name mean something else.
bool IsRefused(char16_t unit) {
  return unit < 0x20 || unit == u':' || unit == u'*' || unit == u'?' || unit == u'"' ||
         unit == u'<' || unit == u'>' || unit == u'|' || unit == u'~';
}

char16_t FoldAscii(char16_t unit) {
  return unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - 0x20) : unit;
}

// Upper case for the letters the file systems fold. Where the pairs run irregularly the fold
// may join more than Windows does (İ and ı both become I), never less.
char16_t FoldLoosely(char16_t c) {
  const auto minus = [c](int n) { return static_cast<char16_t>(c - n); };
  const auto even = [c] { return static_cast<char16_t>(c & ~1u); };
  // Runs whose capitals stand at odd code points, the small letter one above.
  const auto odd = [c] { return static_cast<char16_t>((c - 1u) | 1u); };
  if (c < 0x80) return FoldAscii(c);
  if (c == 0xB5) return 0x39C;  // micro sign: Greek capital mu
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return minus(0x20);
  if (c == 0xFF) return 0x178;
  if (c >= 0x100 && c <= 0x12F) return even();
  if (c == 0x130 || c == 0x131) return u'I';
  if (c >= 0x132 && c <= 0x137) return even();
  if (c >= 0x139 && c <= 0x148) return odd();
  if (c >= 0x14A && c <= 0x177) return even();
  if (c >= 0x179 && c <= 0x17E) return odd();
  if (c == 0x17F) return u'S';  // long s
  if (c == 0x3AC) return 0x386;
  if (c >= 0x3AD && c <= 0x3AF) return minus(0x25);
  if (c == 0x3C2) return 0x3A3;  // final sigma
  if (c >= 0x3B1 && c <= 0x3CB) return minus(0x20);
  if (c == 0x3CC) return 0x38C;
  if (c == 0x3CD || c == 0x3CE) return minus(0x3F);
  if (c >= 0x430 && c <= 0x44F) return minus(0x20);
  if (c >= 0x450 && c <= 0x45F) return minus(0x50);
  if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF)) return even();
  if ((c >= 0x1E00 && c <= 0x1E95) || (c >= 0x1EA0 && c <= 0x1EFF)) return even();
  if (c >= 0xFF41 && c <= 0xFF5A) return minus(0x20);  // full-width a-z
  return c;
}

template <typename Fold>
bool SameName(std::u16string_view a, std::u16string_view b, Fold fold) {
  a = TrimName(a);
  b = TrimName(b);
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

}  // namespace

std::vector<std::u16string_view> SplitNames(std::u16string_view text,
                                            std::u16string_view separators) {
  std::vector<std::u16string_view> names;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find_first_of(separators, start);
    if (end == std::u16string_view::npos) end = text.size();
    const std::u16string_view name = TrimName(text.substr(start, end - start));
    if (!name.empty()) names.push_back(name);
    start = end + 1;
  }
  return names;
}

std::optional<std::vector<std::u16string_view>> SplitPath(std::u16string_view path) {
  const bool letter = path.size() >= 3 && ((path[0] >= u'A' && path[0] <= u'Z') ||
                                           (path[0] >= u'a' && path[0] <= u'z'));
  if (!letter || path[1] != u':' || !IsSeparator(path[2])) return std::nullopt;
  std::vector<std::u16string_view> parts{path.substr(0, 2)};
  std::size_t start = 3;
  while (start < path.size()) {
    std::size_t end = start;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    const std::u16string_view raw = path.substr(start, end - start);
    start = end + 1;
    if (raw.empty()) continue;  // a run of separators
    const std::u16string_view name = TrimName(raw);
    if (name.empty()) return std::nullopt;  // ".", "..", or dots and spaces only
    for (const char16_t unit : name) {
      if (IsRefused(unit)) return std::nullopt;
    }
    parts.push_back(name);
  }
  return parts;
}

bool SameNameStrictly(std::u16string_view a, std::u16string_view b) {
  return SameName(a, b, FoldAscii);
}

bool SameNameLoosely(std::u16string_view a, std::u16string_view b) {
  return SameName(a, b, FoldLoosely);
}

}  // namespace halyard::text
