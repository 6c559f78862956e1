#include "device/device_links.h"

#include "platform/platform.h"
#include "text/fixed_string.h"

namespace halyard::device {
namespace {

bool IsSeparator(char16_t unit) {
  return unit == u'\\' || unit == u'/';
}

char16_t FoldAscii(char16_t unit) {
  return unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - 0x20) : unit;
}

// Every name of `path` that begins at or after unit `from`, each looked up as the path up to its
// end.
bool NoLinkFrom(std::u16string_view path, std::size_t from) {
  if (path.size() > DevicePath::kCapacity) return false;
  std::size_t start = from;
  for (std::size_t end = from; end <= path.size(); ++end) {
    if (end < path.size() && !IsSeparator(path[end])) continue;
    const std::u16string_view name = path.substr(start, end - start);
    start = end + 1;
    if (name.empty()) continue;
    // What these name depends on the names before them; the check does not follow them.
    if (name == u"." || name == u"..") return false;
    DevicePath upTo;
    (void)upTo.Assign(path.substr(0, end));  // fits, as the whole path does
    bool link = true;
    if (!platform::Current().QueryLink(upTo.c_str(), &link) || link) return false;
  }
  return true;
}

}  // namespace

bool StaysOnDevice(std::u16string_view root, std::u16string_view path) {
  if (path.size() < root.size()) return false;
  for (std::size_t i = 0; i < root.size(); ++i) {
    const bool same =
        IsSeparator(path[i]) ? IsSeparator(root[i]) : FoldAscii(path[i]) == FoldAscii(root[i]);
    if (!same) return false;
  }
  return NoLinkFrom(path, root.size());
}

bool LastNamesStayOnDevice(std::u16string_view path, std::size_t count) {
  std::size_t from = path.size();
  std::size_t names = 0;
  // Back over `count` names, stopping before a drive ("E:") when the path has fewer.
  while (from > 0 && names < count) {
    std::size_t begin = from;
    while (begin > 0 && IsSeparator(path[begin - 1])) --begin;
    std::size_t nameStart = begin;
    while (nameStart > 0 && !IsSeparator(path[nameStart - 1])) --nameStart;
    const std::u16string_view name = path.substr(nameStart, begin - nameStart);
    if (name.empty() || (nameStart == 0 && name.size() == 2 && name[1] == u':')) break;
    from = nameStart;
    ++names;
  }
  return NoLinkFrom(path, from);
}

}  // namespace halyard::device
