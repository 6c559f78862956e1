#include "transfer/destination_name.h"

#include <cstdint>
#include <memory>
#include <new>

#include "platform/platform.h"

namespace halyard::transfer {
namespace {

constexpr std::size_t kNameUnits = 4;
constexpr std::uint32_t kNameCount = 26 * 26 * 26 * 26;  // AAAA to ZZZZ

bool IsSeparator(char16_t unit) {
  return unit == u'\\' || unit == u'/';
}

// The device's file system compares names ignoring the case of their letters.
char16_t FoldCase(char16_t unit) {
  return (unit >= u'a' && unit <= u'z') ? static_cast<char16_t>(unit - (u'a' - u'A')) : unit;
}

// Name number `index` in the counting order, last letter fastest.
void SpellName(std::uint32_t index, char16_t (&name)[kNameUnits]) {
  for (std::size_t i = kNameUnits; i-- > 0;) {
    name[i] = static_cast<char16_t>(u'A' + index % 26);
    index /= 26;
  }
}

// A folder listing tells which candidates a lookup would find only when every candidate is a
// plain name inside that one folder. An extension with a separator puts the candidate in
// another folder; '*', '?' and their DOS forms '<', '>', '"' make the Win32 lookup a pattern
// that can find other names.
bool ListingCanAnswer(std::u16string_view folder, std::u16string_view extension) {
  if (folder.empty() || !IsSeparator(folder.back())) return false;
  for (const char16_t unit : extension) {
    if (IsSeparator(unit) || unit == u'*' || unit == u'?' || unit == u'<' || unit == u'>' ||
        unit == u'"') {
      return false;
    }
  }
  return true;
}

bool BeyondAscii(std::u16string_view text) {
  for (const char16_t unit : text) {
    if (unit >= 0x80) return true;
  }
  return false;
}

// The names of one listing that stand for a candidate: entries named by four letters and the
// candidate's tail, compared the way a lookup compares them. A lookup drops the trailing dots
// and spaces of the name it is given, so the candidate "AAAA." finds the entry "AAAA".
//
// The comparison folds the case of ASCII letters only. The file system folds more (and
// Windows maps a few letters beyond ASCII onto ASCII ones), so when the extension or a listed
// name of a candidate's length holds such letters, the listing is unsure: it still rules out
// the names it matched, but a name it leaves free is looked up before it is taken.
class TakenNames {
 public:
  // False when the folder cannot be listed or there is no memory for the table.
  [[nodiscard]] bool Collect(const DevicePath& folder, std::u16string_view extension) {
    taken_.reset(new (std::nothrow) std::uint8_t[kNameCount / 8 + 1]());
    if (!taken_) return false;
    tail_.Clear();
    if (!tail_.Append(u'.')) return false;
    for (const char16_t unit : extension) {
      if (!tail_.Append(FoldCase(unit))) return false;
    }
    std::size_t length = tail_.size();
    while (length > 0 && (tail_.view()[length - 1] == u'.' || tail_.view()[length - 1] == u' ')) {
      --length;
    }
    tail_.Truncate(length);
    unsure_ = BeyondAscii(extension);
    return platform::Current().ListFolder(
        folder.c_str(), [this](const char16_t* name, std::uint32_t) { Mark(name); });
  }

  [[nodiscard]] bool Contains(std::uint32_t index) const {
    return (taken_[index / 8] & (1u << (index % 8))) != 0;
  }
  [[nodiscard]] bool Unsure() const { return unsure_; }

 private:
  void Mark(const char16_t* name) {
    const std::u16string_view entry(name);
    const std::u16string_view tail = tail_.view();
    if (entry.size() != kNameUnits + tail.size()) return;
    if (BeyondAscii(entry)) {
      unsure_ = true;
      return;
    }
    std::uint32_t index = 0;
    for (std::size_t i = 0; i < kNameUnits; ++i) {
      const char16_t letter = FoldCase(entry[i]);
      if (letter < u'A' || letter > u'Z') return;
      index = index * 26 + static_cast<std::uint32_t>(letter - u'A');
    }
    for (std::size_t i = 0; i < tail.size(); ++i) {
      if (FoldCase(entry[kNameUnits + i]) != tail[i]) return;
    }
    taken_[index / 8] = static_cast<std::uint8_t>(taken_[index / 8] | (1u << (index % 8)));
  }

  std::unique_ptr<std::uint8_t[]> taken_;  // one bit per name number
  DevicePath tail_;                        // ".ext" as a lookup compares it
  bool unsure_ = false;
};

}  // namespace

void MakeDestinationName(DevicePath& path, std::u16string_view extension) {
  const std::size_t folderLength = path.size();
  if (extension.size() > DevicePath::kCapacity - folderLength ||
      DevicePath::kCapacity - folderLength - extension.size() < kNameUnits + 1) {
    return;
  }

  // One listing replaces a lookup per name already in use; names are looked up one by one only
  // where the listing cannot tell what a lookup finds.
  TakenNames taken;
  const bool listed = ListingCanAnswer(path.view(), extension) && taken.Collect(path, extension);
  const bool lookUp = !listed || taken.Unsure();

  DevicePath candidate;
  for (std::uint32_t index = 0; index < kNameCount; ++index) {
    if (listed && taken.Contains(index)) continue;
    char16_t name[kNameUnits];
    SpellName(index, name);
    candidate.Clear();
    // Fits: the length was checked above.
    (void)(candidate.Append(path.view()) && candidate.Append({name, kNameUnits}) &&
           candidate.Append(u'.') && candidate.Append(extension));
    std::uint32_t attributes = 0;
    if (!lookUp || !platform::Current().FindEntry(candidate.c_str(), &attributes)) {
      path = candidate;
      return;
    }
  }
}

std::u16string_view SourceExtension(std::u16string_view sourcePath) {
  std::size_t nameStart = 0;
  for (std::size_t i = 0; i < sourcePath.size(); ++i) {
    if (IsSeparator(sourcePath[i])) nameStart = i + 1;
  }
  const std::u16string_view name = sourcePath.substr(nameStart);
  const std::size_t dot = name.rfind(u'.');
  if (dot == std::u16string_view::npos) return {};
  return name.substr(dot + 1);
}

}  // namespace halyard::transfer
