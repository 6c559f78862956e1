#include "transfer/destination_name.h"

#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "platform/platform.h"
#include "text/windows_path.h"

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

// The names that stand for a candidate, marked by name number: entries named by four letters and
// the candidate's tail, compared the way a lookup compares them. A lookup drops the trailing dots
// and spaces of the name it is given, so the candidate "AAAA." finds the entry "AAAA".
//
// The comparison folds the case of ASCII letters only. The file system folds more (and
// Windows maps a few letters beyond ASCII onto ASCII ones), so a name or an extension beyond
// ASCII is not marked: Mark says so, and the caller compares such names another way.
class TakenNames {
 public:
  // False when there is no memory for the table or the tail does not fit.
  [[nodiscard]] bool Start(std::u16string_view extension) {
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
    asciiTail_ = !BeyondAscii(extension);
    return true;
  }

  // Marks `name` when it stands for a candidate. False when it is of a candidate's length and
  // it or the tail lies beyond ASCII, so that this comparison cannot tell.
  bool Mark(std::u16string_view entry) {
    const std::u16string_view tail = tail_.view();
    if (entry.size() != kNameUnits + tail.size()) return true;
    if (!asciiTail_ || BeyondAscii(entry)) return false;
    std::uint32_t index = 0;
    for (std::size_t i = 0; i < kNameUnits; ++i) {
      const char16_t letter = FoldCase(entry[i]);
      if (letter < u'A' || letter > u'Z') return true;
      index = index * 26 + static_cast<std::uint32_t>(letter - u'A');
    }
    for (std::size_t i = 0; i < tail.size(); ++i) {
      if (FoldCase(entry[kNameUnits + i]) != tail[i]) return true;
    }
    taken_[index / 8] = static_cast<std::uint8_t>(taken_[index / 8] | (1u << (index % 8)));
    return true;
  }

  [[nodiscard]] bool Contains(std::uint32_t index) const {
    return (taken_[index / 8] & (1u << (index % 8))) != 0;
  }

 private:
  std::unique_ptr<std::uint8_t[]> taken_;  // one bit per name number
  DevicePath tail_;                        // ".ext" as a lookup compares it
  bool asciiTail_ = true;
};

// The entries of the folder, from one listing. When the extension or a listed name of a
// candidate's length lies beyond ASCII, the listing is unsure: it still rules out the names it
// matched, but a name it leaves free is looked up before it is taken.
class ListedNames {
 public:
  // False when the folder cannot be listed or there is no memory for the table.
  [[nodiscard]] bool Collect(const DevicePath& folder, std::u16string_view extension) {
    if (!names_.Start(extension)) return false;
    unsure_ = BeyondAscii(extension);
    return platform::Current().ListFolder(folder.c_str(),
                                          [this](const char16_t* name, std::uint32_t) {
                                            if (!names_.Mark(name)) unsure_ = true;
                                          });
  }
  [[nodiscard]] bool Contains(std::uint32_t index) const { return names_.Contains(index); }
  [[nodiscard]] bool Unsure() const { return unsure_; }

 private:
  TakenNames names_;
  bool unsure_ = false;
};

// The names that tracks give their files in the folder, whether the files are there or not.
// Names the table cannot tell are compared with each candidate as Windows compares names.
class NamesInUse {
 public:
  // False when there is no memory for the table.
  [[nodiscard]] bool Collect(std::span<const std::u16string> names, std::u16string_view extension) {
    if (names.empty()) return true;
    if (!names_.Start(extension)) return false;
    for (const auto& name : names) {
      std::u16string_view trimmed = name;
      while (!trimmed.empty() && (trimmed.back() == u'.' || trimmed.back() == u' ')) {
        trimmed.remove_suffix(1);
      }
      if (!names_.Mark(trimmed)) unsure_.push_back(trimmed);
    }
    any_ = true;
    return true;
  }

  [[nodiscard]] bool Contains(std::uint32_t index, std::u16string_view candidateName) const {
    if (!any_) return false;
    if (names_.Contains(index)) return true;
    for (const std::u16string_view name : unsure_) {
      if (text::SameNameLoosely(name, candidateName)) return true;
    }
    return false;
  }

 private:
  TakenNames names_;
  std::vector<std::u16string_view> unsure_;
  bool any_ = false;
};

}  // namespace

void MakeDestinationName(DevicePath& path, std::u16string_view extension,
                         std::span<const std::u16string> namesInUse) {
  const std::size_t folderLength = path.size();
  if (extension.size() > DevicePath::kCapacity - folderLength ||
      DevicePath::kCapacity - folderLength - extension.size() < kNameUnits + 1) {
    return;
  }

  // One listing replaces a lookup per name already in use; names are looked up one by one only
  // where the listing cannot tell what a lookup finds.
  ListedNames taken;
  const bool listed = ListingCanAnswer(path.view(), extension) && taken.Collect(path, extension);
  const bool lookUp = !listed || taken.Unsure();
  // Without the table a name a track holds could be given to a second file: no name is chosen.
  NamesInUse inUse;
  if (!inUse.Collect(namesInUse, extension)) return;

  DevicePath candidate;
  for (std::uint32_t index = 0; index < kNameCount; ++index) {
    if (listed && taken.Contains(index)) continue;
    char16_t name[kNameUnits];
    SpellName(index, name);
    candidate.Clear();
    // Fits: the length was checked above.
    (void)(candidate.Append(path.view()) && candidate.Append({name, kNameUnits}) &&
           candidate.Append(u'.') && candidate.Append(extension));
    if (inUse.Contains(index, candidate.view().substr(folderLength))) continue;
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
