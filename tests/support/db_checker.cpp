#include "support/db_checker.h"

#include <cstring>
#include <optional>
#include <set>

namespace halyard::test {
namespace {

// Enough to explain a failure; a walk stops inside the first broken record anyway.
constexpr std::size_t kMostProblems = 16;

// The smallest headers that still hold the fields the walk reads.
constexpr std::uint32_t kDatabaseHeaderMin = 24;  // data set count at 20
constexpr std::uint32_t kDataSetHeaderMin = 16;   // type at 12
constexpr std::uint32_t kListHeaderMin = 12;      // count at 8
constexpr std::uint32_t kTrackHeaderMin = 40;     // file size at 36
constexpr std::uint32_t kPlaylistHeaderMin = 20;  // item count at 16
constexpr std::uint32_t kItemHeaderMin = 28;      // track id at 24
constexpr std::uint32_t kAlbumItemHeaderMin = 16;
constexpr std::uint32_t kStringHeaderMin = 24;
constexpr std::uint32_t kTextHeader = 40;       // text from 40, its byte length at 28
constexpr std::uint32_t kSortIndexHeader = 72;  // entries from 72, their count at 28
constexpr std::uint32_t kJumpTableHeader = 40;
constexpr std::uint32_t kJumpTableEntry = 12;
constexpr std::uint32_t kJumpTableType = 53;

struct Header {
  std::size_t at = 0;
  std::uint32_t headerLength = 0;
  std::uint32_t totalLength = 0;  // a list header's count of children
  std::size_t End() const { return at + totalLength; }
};

struct StringRecord {
  std::uint32_t type = 0;
  std::u16string text;  // text records only
  std::size_t end = 0;
};

class Walker {
 public:
  Walker(std::span<const std::byte> image, DatabaseCheck& out) : image_(image), out_(out) {}

  void Database() {
    const auto header = Record(0, image_.size(), "mhbd", kDatabaseHeaderMin, false);
    if (!header) return;
    if (header->totalLength != image_.size()) {
      Problem(0, "database length " + std::to_string(header->totalLength) + " but the file has " +
                     std::to_string(image_.size()) + " bytes");
    }
    const std::int32_t count = static_cast<std::int32_t>(U32(20));
    out_.dataSetCount = count;
    if (count < 2 || count > 16) {
      Problem(20, "data set count " + std::to_string(count));
      return;
    }
    const int trackListIndex = count >= 4 ? 1 : 0;
    std::size_t at = header->headerLength;
    std::vector<Header> sets;
    for (int index = 0; index < count; ++index) {
      const auto set = Record(at, image_.size(), "mhsd", kDataSetHeaderMin, false);
      if (!set) return;
      sets.push_back(*set);
      const std::size_t list = at + set->headerLength;
      bool walked = true;
      if (index == 0 && count >= 4) {
        walked = AlbumList(list, set->End());
      } else if (index == trackListIndex) {
        walked = TrackList(list, set->End());
      } else if (index == trackListIndex + 1) {
        walked = PlaylistList(list, set->End(), true);
      } else {
        walked = PlaylistList(list, set->End(), false);
      }
      if (!walked) return;
      at = set->End();
    }
    if (at != image_.size()) {
      Problem(at, std::to_string(image_.size() - at) + " bytes after the last data set");
    }
    CheckReferences();
    if (count >= 3) CheckCopy(sets[trackListIndex + 1], sets[trackListIndex + 2]);
  }

 private:
  bool Has(std::size_t offset, std::size_t length) const {
    return offset <= image_.size() && length <= image_.size() - offset;
  }
  // Only after Has(offset, 4).
  std::uint32_t U32(std::size_t offset) const {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
      value = value << 8 | static_cast<std::uint32_t>(image_[offset + static_cast<std::size_t>(i)]);
    }
    return value;
  }

  bool Problem(std::size_t offset, const std::string& text) {
    if (out_.problems.size() < kMostProblems) {
      out_.problems.push_back("at " + std::to_string(offset) + ": " + text);
    }
    return false;
  }

  // The header of a record with `tag` at `at`, which with its `minHeader` bytes (and, unless it
  // is a list header, its total length) must end by `end`.
  std::optional<Header> Record(std::size_t at, std::size_t end, const char* tag,
                               std::uint32_t minHeader, bool list) {
    if (at > end || end - at < minHeader || !Has(at, minHeader)) {
      Problem(at, std::string(tag) + " does not fit in what is left of its parent");
      return std::nullopt;
    }
    if (std::memcmp(image_.data() + at, tag, 4) != 0) {
      Problem(at, std::string("expected ") + tag);
      return std::nullopt;
    }
    Header header{at, U32(at + 4), U32(at + 8)};
    if (header.headerLength < minHeader || header.headerLength > end - at) {
      Problem(at, std::string(tag) + " header length " + std::to_string(header.headerLength));
      return std::nullopt;
    }
    if (!list && (header.totalLength < header.headerLength || header.totalLength > end - at)) {
      Problem(at, std::string(tag) + " total length " + std::to_string(header.totalLength) +
                      " outside its parent");
      return std::nullopt;
    }
    return header;
  }

  // `children` records of a list, each walked by `child`, must fill [first, end) exactly.
  template <typename Child>
  bool Children(std::size_t first, std::size_t end, std::uint32_t children, const char* what,
                Child&& child) {
    std::size_t at = first;
    for (std::uint32_t i = 0; i < children; ++i) {
      const std::optional<std::size_t> next = child(at, end);
      if (!next) return false;
      at = *next;
    }
    if (at != end) {
      return Problem(at, std::string(what) + ": " + std::to_string(end - at) +
                             " bytes that no counted record covers");
    }
    return true;
  }

  bool AlbumList(std::size_t at, std::size_t end) {
    const auto list = Record(at, end, "mhla", kListHeaderMin, true);
    if (!list) return false;
    out_.albumItems = static_cast<int>(list->totalLength);
    return Children(at + list->headerLength, end, list->totalLength, "album list",
                    [&](std::size_t item, std::size_t parentEnd) -> std::optional<std::size_t> {
                      const auto record =
                          Record(item, parentEnd, "mhia", kAlbumItemHeaderMin, false);
                      if (!record) return std::nullopt;
                      if (!Strings(*record, U32(item + 12), nullptr)) return std::nullopt;
                      return record->End();
                    });
  }

  bool TrackList(std::size_t at, std::size_t end) {
    const auto list = Record(at, end, "mhlt", kListHeaderMin, true);
    if (!list) return false;
    return Children(at + list->headerLength, end, list->totalLength, "track list",
                    [&](std::size_t track, std::size_t parentEnd) -> std::optional<std::size_t> {
                      return Track(track, parentEnd);
                    });
  }

  std::optional<std::size_t> Track(std::size_t at, std::size_t end) {
    const auto record = Record(at, end, "mhit", kTrackHeaderMin, false);
    if (!record) return std::nullopt;
    CheckedTrack track;
    track.id = static_cast<std::int32_t>(U32(at + 16));
    track.fileType = U32(at + 24);
    track.fileSize = U32(at + 36);
    std::vector<StringRecord> strings;
    if (!Strings(*record, U32(at + 12), &strings)) return std::nullopt;
    for (const auto& string : strings) {
      if (string.type == 1 && track.title.empty()) track.title = string.text;
      if (string.type == 2 && track.location.empty()) track.location = string.text;
    }
    out_.tracks.push_back(std::move(track));
    return record->End();
  }

  bool PlaylistList(std::size_t at, std::size_t end, bool first) {
    const auto list = Record(at, end, "mhlp", kListHeaderMin, true);
    if (!list) return false;
    bool master = first;
    return Children(at + list->headerLength, end, list->totalLength, "playlist list",
                    [&](std::size_t playlist, std::size_t parentEnd) {
                      const auto next = Playlist(playlist, parentEnd, first, master);
                      master = false;
                      return next;
                    });
  }

  std::optional<std::size_t> Playlist(std::size_t at, std::size_t end, bool record, bool master) {
    const auto header = Record(at, end, "mhyp", kPlaylistHeaderMin, false);
    if (!header) return std::nullopt;
    CheckedPlaylist playlist;
    std::vector<StringRecord> strings;
    const std::uint32_t stringCount = U32(at + 12);
    const std::uint32_t itemCount = U32(at + 16);
    // The strings come first; the items fill the rest of the playlist.
    std::size_t itemsAt = at + header->headerLength;
    for (std::uint32_t i = 0; i < stringCount; ++i) {
      const auto string = String(itemsAt, header->End());
      if (!string) return std::nullopt;
      strings.push_back(*string);
      itemsAt = string->end;
    }
    for (std::size_t i = 0; i < strings.size(); ++i) {
      if (strings[i].type == 1 && playlist.name.empty()) playlist.name = strings[i].text;
    }
    if (master && !MasterIndexes(strings, at + header->headerLength)) return std::nullopt;
    const bool walked =
        Children(itemsAt, header->End(), itemCount, "playlist",
                 [&](std::size_t item, std::size_t parentEnd) -> std::optional<std::size_t> {
                   const auto itemHeader = Record(item, parentEnd, "mhip", kItemHeaderMin, false);
                   if (!itemHeader) return std::nullopt;
                   if (!Strings(*itemHeader, U32(item + 12), nullptr)) return std::nullopt;
                   playlist.items.push_back(static_cast<std::int32_t>(U32(item + 24)));
                   return itemHeader->End();
                 });
    if (!walked) return std::nullopt;
    if (record) out_.playlists.push_back(std::move(playlist));
    return header->End();
  }

  // The master playlist's third and later string records: sort indexes over every track, or jump
  // tables. `first` is where its first string record begins.
  bool MasterIndexes(const std::vector<StringRecord>& strings, std::size_t first) {
    std::size_t at = first;
    const auto trackCount = static_cast<std::uint32_t>(out_.tracks.size());
    for (std::size_t i = 0; i < strings.size(); at = strings[i].end, ++i) {
      if (i < 2) continue;
      const std::size_t length = strings[i].end - at;
      if (strings[i].type == kJumpTableType) {
        if (length < kJumpTableHeader || (length - kJumpTableHeader) % kJumpTableEntry != 0) {
          return Problem(at, "jump table of " + std::to_string(length) + " bytes");
        }
        continue;
      }
      if (length < kSortIndexHeader) return Problem(at, "sort index shorter than its header");
      const std::uint32_t entries = U32(at + 28);
      if (entries != (length - kSortIndexHeader) / 4 || (length - kSortIndexHeader) % 4 != 0) {
        return Problem(at, "sort index of " + std::to_string(length) + " bytes counts " +
                               std::to_string(entries) + " entries");
      }
      if (entries != trackCount) {
        return Problem(at, "sort index of " + std::to_string(entries) + " entries over " +
                               std::to_string(trackCount) + " tracks");
      }
      std::vector<bool> seen(trackCount, false);
      for (std::uint32_t e = 0; e < entries; ++e) {
        const std::uint32_t position = U32(at + kSortIndexHeader + 4 * e);
        if (position >= trackCount || seen[position]) {
          return Problem(at, "sort index entry " + std::to_string(e) + " is " +
                                 std::to_string(position) + ", not a new track position");
        }
        seen[position] = true;
      }
    }
    return true;
  }

  // The `count` string records after `parent`'s header, which must end where `parent` ends.
  bool Strings(const Header& parent, std::uint32_t count, std::vector<StringRecord>* strings) {
    std::size_t at = parent.at + parent.headerLength;
    for (std::uint32_t i = 0; i < count; ++i) {
      const auto string = String(at, parent.End());
      if (!string) return false;
      if (strings != nullptr) strings->push_back(*string);
      at = string->end;
    }
    if (at != parent.End()) {
      return Problem(at, std::to_string(parent.End() - at) +
                             " bytes of a record that its strings do not cover");
    }
    return true;
  }

  std::optional<StringRecord> String(std::size_t at, std::size_t end) {
    const auto header = Record(at, end, "mhod", kStringHeaderMin, false);
    if (!header) return std::nullopt;
    StringRecord string;
    string.type = U32(at + 12);
    string.end = header->End();
    if (string.type >= 1 && string.type <= 14) {
      if (header->totalLength < kTextHeader) {
        Problem(at, "text record shorter than its header");
        return std::nullopt;
      }
      const std::uint32_t length = U32(at + 28);
      if (length % 2 != 0 || length != header->totalLength - kTextHeader) {
        Problem(at, "text of " + std::to_string(length) + " bytes in a record of " +
                        std::to_string(header->totalLength));
        return std::nullopt;
      }
      for (std::uint32_t i = 0; i < length; i += 2) {
        const std::size_t unit = at + kTextHeader + i;
        string.text.push_back(static_cast<char16_t>(static_cast<unsigned>(image_[unit]) |
                                                    static_cast<unsigned>(image_[unit + 1]) << 8));
      }
    }
    return string;
  }

  void CheckReferences() {
    std::set<std::int32_t> ids;
    for (const auto& track : out_.tracks) {
      if (!ids.insert(track.id).second) {
        Problem(0, "track id " + std::to_string(track.id) + " appears twice");
      }
    }
    for (std::size_t p = 0; p < out_.playlists.size(); ++p) {
      for (std::int32_t id : out_.playlists[p].items) {
        if (ids.count(id) == 0) {
          Problem(0, "playlist " + std::to_string(p) + " names track " + std::to_string(id) +
                         ", which the track list does not hold");
        }
      }
    }
    if (out_.playlists.empty()) {
      Problem(0, "no master playlist");
      return;
    }
    std::multiset<std::int32_t> master(out_.playlists[0].items.begin(),
                                       out_.playlists[0].items.end());
    if (master != std::multiset<std::int32_t>(ids.begin(), ids.end())) {
      Problem(0, "the master playlist does not hold every track once");
    }
  }

  void CheckCopy(const Header& first, const Header& second) {
    if (first.totalLength != second.totalLength ||
        std::memcmp(image_.data() + first.at + 16, image_.data() + second.at + 16,
                    first.totalLength - 16) != 0 ||
        std::memcmp(image_.data() + first.at, image_.data() + second.at, 12) != 0) {
      Problem(second.at, "the second playlist data set is not a copy of the first");
    }
  }

  std::span<const std::byte> image_;
  DatabaseCheck& out_;
};

}  // namespace

std::string DatabaseCheck::Report() const {
  std::string report;
  for (const auto& problem : problems) report += problem + "\n";
  return report;
}

std::vector<std::int32_t> DatabaseCheck::TrackIds() const {
  std::vector<std::int32_t> ids;
  for (const auto& track : tracks) ids.push_back(track.id);
  return ids;
}

DatabaseCheck CheckDatabase(std::span<const std::byte> image) {
  DatabaseCheck check;
  Walker(image, check).Database();
  return check;
}

}  // namespace halyard::test
