#include "library_check.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

namespace halyard::test {
namespace {

using Bytes = std::span<const std::byte>;

// Track headers from this length on carry the album item's id at 288 and the artist item's at
// 480 (the layout libgpod and the desktop software of 2008 on write).
constexpr std::size_t kReferencingHeader = 584;

std::optional<std::uint32_t> Read32(Bytes bytes, std::size_t at) {
  if (at > bytes.size() || bytes.size() - at < 4) return std::nullopt;
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) {
    value = value << 8 | static_cast<std::uint32_t>(bytes[at + static_cast<std::size_t>(i)]);
  }
  return value;
}

std::optional<std::uint16_t> Read16(Bytes bytes, std::size_t at) {
  if (at > bytes.size() || bytes.size() - at < 2) return std::nullopt;
  return static_cast<std::uint16_t>(static_cast<unsigned>(bytes[at]) |
                                    static_cast<unsigned>(bytes[at + 1]) << 8);
}

bool TagIs(Bytes bytes, std::size_t at, const char* tag) {
  if (at > bytes.size() || bytes.size() - at < 4) return false;
  for (int i = 0; i < 4; ++i) {
    if (static_cast<char>(bytes[at + static_cast<std::size_t>(i)]) != tag[i]) return false;
  }
  return true;
}

struct Track {
  std::uint32_t id = 0;
  std::uint32_t albumRef = 0, artistRef = 0;
  bool referencing = false;
  std::u16string title, album, artist, genre, composer;
  std::u16string sortTitle, sortAlbum, sortArtist, sortComposer;
  std::int32_t disc = 0, number = 0;
};

struct Index {
  bool jump = false;
  std::uint32_t sortType = 0;
  std::vector<std::uint32_t> entries;  // positions, or for a jump table letter, start, count
};

class Walker {
 public:
  explicit Walker(Bytes image) : image_(image) {}

  LibraryCheck Run() {
    const auto headerLength = Read32(image_, 4);
    const auto totalLength = Read32(image_, 8);
    const auto count = Read32(image_, 20);
    if (!TagIs(image_, 0, "mhbd") || !headerLength || !totalLength || !count) {
      return Fail("no database header");
    }
    if (*totalLength != image_.size()) Problem(0, "header length is not the file's");
    std::size_t at = *headerLength;
    for (std::uint32_t i = 0; i < *count; ++i) {
      const auto end = DataSet(at);
      if (!end) return Finish();
      at = *end;
    }
    if (at != image_.size()) Problem(at, "data sets do not fill the file");
    return Finish();
  }

 private:
  LibraryCheck Fail(const std::string& what) {
    Problem(0, what);
    return Finish();
  }
  void Problem(std::size_t at, const std::string& what) {
    result_.problems.push_back("at " + std::to_string(at) + ": " + what);
  }

  // A record with tag, header and total length inside [at, limit): its end, or none.
  std::optional<std::size_t> Span(std::size_t at, std::size_t limit, const char* tag,
                                  std::size_t* headerLength) {
    const auto h = Read32(image_, at + 4);
    const auto t = Read32(image_, at + 8);
    if (!TagIs(image_, at, tag) || !h || !t || *h > *t || *t < 12 || at + *t > limit) {
      Problem(at, std::string("expected ") + tag + " inside its parent");
      return std::nullopt;
    }
    *headerLength = *h;
    return at + *t;
  }

  std::u16string Text(std::size_t at, std::size_t end) {
    const auto encoding = Read32(image_, at + 24);
    const auto length = Read32(image_, at + 28);
    if (!encoding || !length || at + 40 + *length > end) return {};
    std::u16string text;
    if (*encoding == 2) {
      for (std::uint32_t i = 0; i < *length; ++i) {
        text.push_back(static_cast<char16_t>(image_[at + 40 + i]));
      }
    } else {
      for (std::uint32_t i = 0; i + 1 < *length; i += 2)
        text.push_back(*Read16(image_, at + 40 + i));
    }
    return text;
  }

  // `count` string records from `at` up to `limit`: where they end, or none.
  std::optional<std::size_t> Strings(std::size_t at, std::size_t limit, std::uint32_t count,
                                     Track* track, std::vector<Index>* indexes) {
    for (std::uint32_t i = 0; i < count; ++i) {
      std::size_t headerLength = 0;
      const auto end = Span(at, limit, "mhod", &headerLength);
      if (!end) return std::nullopt;
      const std::uint32_t type = Read32(image_, at + 12).value_or(0);
      if (track != nullptr) {
        std::u16string* into = nullptr;
        switch (type) {
          case 1:
            into = &track->title;
            break;
          case 3:
            into = &track->album;
            break;
          case 4:
            into = &track->artist;
            break;
          case 5:
            into = &track->genre;
            break;
          case 12:
            into = &track->composer;
            break;
          case 23:
            into = &track->sortArtist;
            break;
          case 27:
            into = &track->sortTitle;
            break;
          case 28:
            into = &track->sortAlbum;
            break;
          case 30:
            into = &track->sortComposer;
            break;
          default:
            break;
        }
        if (into != nullptr && into->empty()) *into = Text(at, *end);
      }
      if (indexes != nullptr && (type == 52 || type == 53)) {
        Index index{type == 53, Read32(image_, at + 24).value_or(0), {}};
        const std::uint32_t entries = Read32(image_, at + 28).value_or(0);
        const std::size_t first = type == 52 ? 72 : 40;
        const std::size_t size = type == 52 ? 4 : 12;
        if (first + size * entries != *end - at)
          Problem(at, std::string(type == 52 ? "sort index" : "jump table") +
                          " length is not its entries'");
        for (std::uint32_t e = 0; e < entries && at + first + size * (e + 1) <= *end; ++e) {
          const std::size_t entry = at + first + size * e;
          if (type == 52) {
            index.entries.push_back(*Read32(image_, entry));
          } else {
            index.entries.push_back(*Read16(image_, entry));
            index.entries.push_back(*Read32(image_, entry + 4));
            index.entries.push_back(*Read32(image_, entry + 8));
          }
        }
        indexes->push_back(std::move(index));
      }
      at = *end;
    }
    return at;
  }

  std::optional<std::size_t> DataSet(std::size_t at) {
    std::size_t headerLength = 0;
    const auto end = Span(at, image_.size(), "mhsd", &headerLength);
    if (!end) return std::nullopt;
    const std::uint32_t type = Read32(image_, at + 12).value_or(0);
    result_.dataSetTypes.push_back(type);
    haveAlbums_ = haveAlbums_ || type == 4;
    haveArtists_ = haveArtists_ || type == 8;
    const std::size_t list = at + headerLength;
    const auto listHeader = Read32(image_, list + 4);
    const auto count = Read32(image_, list + 8);
    if (!listHeader || !count || list + *listHeader > *end) {
      Problem(list, "no list header");
      return end;
    }
    std::size_t child = list + *listHeader;
    const char* tag = type == 1 ? "mhlt" : type == 4 ? "mhla" : type == 8 ? "mhli" : "mhlp";
    if (type != 1 && type != 2 && type != 3 && type != 4 && type != 5 && type != 8) return end;
    if (!TagIs(image_, list, tag)) {
      Problem(list, std::string("expected ") + tag);
      return end;
    }
    for (std::uint32_t i = 0; i < *count; ++i) {
      std::optional<std::size_t> next;
      if (type == 1) next = TrackRecord(child, *end);
      if (type == 2 || type == 3 || type == 5) next = PlaylistRecord(child, *end);
      if (type == 4 || type == 8) next = Item(child, *end, type == 4 ? "mhia" : "mhii", type);
      if (!next) return end;
      child = *next;
    }
    if (child != *end) Problem(child, "records do not fill their data set");
    return end;
  }

  std::optional<std::size_t> TrackRecord(std::size_t at, std::size_t limit) {
    std::size_t headerLength = 0;
    const auto end = Span(at, limit, "mhit", &headerLength);
    if (!end) return std::nullopt;
    Track track;
    track.id = Read32(image_, at + 16).value_or(0);
    track.referencing = headerLength >= kReferencingHeader;
    if (track.referencing) {
      track.albumRef = Read32(image_, at + 288).value_or(0);
      track.artistRef = Read32(image_, at + 480).value_or(0);
    }
    if (headerLength >= 96) {
      track.number = static_cast<std::int32_t>(Read32(image_, at + 44).value_or(0));
      track.disc = static_cast<std::int32_t>(Read32(image_, at + 92).value_or(0));
    }
    const auto stringsEnd =
        Strings(at + headerLength, *end, Read32(image_, at + 12).value_or(0), &track, nullptr);
    if (stringsEnd && *stringsEnd != *end) Problem(at, "a track's strings do not fill it");
    tracks_.push_back(std::move(track));
    return end;
  }

  std::optional<std::size_t> PlaylistRecord(std::size_t at, std::size_t limit) {
    std::size_t headerLength = 0;
    const auto end = Span(at, limit, "mhyp", &headerLength);
    if (!end) return std::nullopt;
    const bool master = static_cast<unsigned>(image_[at + 20]) == 1;
    std::vector<Index> indexes;
    auto child = Strings(at + headerLength, *end, Read32(image_, at + 12).value_or(0), nullptr,
                         master ? &indexes : nullptr);
    if (!child) return end;
    std::vector<std::uint32_t> members;
    const std::uint32_t items = Read32(image_, at + 16).value_or(0);
    for (std::uint32_t i = 0; i < items; ++i) {
      std::size_t itemHeader = 0;
      const auto itemEnd = Span(*child, *end, "mhip", &itemHeader);
      if (!itemEnd) return end;
      members.push_back(Read32(image_, *child + 24).value_or(0));
      const std::uint32_t strings = Read32(image_, *child + 12).value_or(0);
      // Old items end with their header and have their strings after them.
      const bool outside = *itemEnd - *child == itemHeader && strings > 0;
      const auto stringsEnd =
          Strings(outside ? *itemEnd : *child + itemHeader, *end, strings, nullptr, nullptr);
      if (!stringsEnd) return end;
      if (!outside && *stringsEnd != *itemEnd) Problem(*child, "an item's strings do not fill it");
      child = outside ? *stringsEnd : *itemEnd;
    }
    if (*child != *end) Problem(at, "a playlist's strings and items do not fill it");
    playlists_.push_back({master, std::move(members), std::move(indexes)});
    return end;
  }

  std::optional<std::size_t> Item(std::size_t at, std::size_t limit, const char* tag,
                                  std::uint32_t type) {
    std::size_t headerLength = 0;
    const auto end = Span(at, limit, tag, &headerLength);
    if (!end) return std::nullopt;
    (type == 4 ? albums_ : artists_).insert(Read32(image_, at + 16).value_or(0));
    const auto stringsEnd =
        Strings(at + headerLength, *end, Read32(image_, at + 12).value_or(0), nullptr, nullptr);
    if (stringsEnd && *stringsEnd != *end) Problem(at, "an item's strings do not fill it");
    return end;
  }

  LibraryCheck Finish() {
    std::set<std::uint32_t> ids;
    for (const Track& track : tracks_) {
      if (!ids.insert(track.id).second)
        Problem(0, "track id " + std::to_string(track.id) + " twice");
      result_.trackIds.push_back(track.id);
      if (track.referencing && track.albumRef != 0 && haveAlbums_ &&
          albums_.count(track.albumRef) == 0) {
        Problem(0, "track " + std::to_string(track.id) + " names no album item");
      }
      if (track.referencing && track.artistRef != 0 && haveArtists_ &&
          artists_.count(track.artistRef) == 0) {
        Problem(0, "track " + std::to_string(track.id) + " names no artist item");
      }
    }
    for (const Playlist& playlist : playlists_) {
      for (const std::uint32_t member : playlist.members) {
        if (member != 0 && ids.count(member) == 0) {
          Problem(0, "an item names no track: " + std::to_string(member));
        }
      }
      if (!playlist.master) continue;
      std::multiset<std::uint32_t> members(playlist.members.begin(), playlist.members.end());
      if (members != std::multiset<std::uint32_t>(ids.begin(), ids.end())) {
        Problem(0, "a master playlist does not hold every track once");
      }
      for (const Index& index : playlist.indexes) CheckIndex(index, playlist.indexes);
    }
    result_.albumItems = albums_.size();
    result_.artistItems = artists_.size();
    return result_;
  }

  static bool Ascii(const std::u16string& text) {
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; });
  }
  static std::u16string Lower(const std::u16string& text) {
    std::u16string lower = text;
    for (char16_t& c : lower) {
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    }
    return lower;
  }
  static const std::u16string& Or(const std::u16string& sort, const std::u16string& plain) {
    return sort.empty() ? plain : sort;
  }

  // The texts and numbers the order `sortType` compares, or none when a text is not ASCII (the
  // check leaves the letters of other scripts to the unit tests). `byValue`: digits compare by
  // the value of their runs, else one by one (the desktop software's releases differ).
  std::optional<std::vector<std::u16string>> Key(std::uint32_t sortType, const Track& t,
                                                 bool byValue) {
    const std::u16string title = Or(t.sortTitle, t.title), album = Or(t.sortAlbum, t.album),
                         artist = Or(t.sortArtist, t.artist),
                         composer = Or(t.sortComposer, t.composer);
    const auto number = [](std::int32_t n) {
      // A missing number (0) after every other.
      if (n <= 0) n = 2147483647;
      // Fixed width, so that numbers compare as texts.
      std::u16string digits(11, u'0');
      std::uint64_t v = static_cast<std::uint64_t>(static_cast<std::int64_t>(n) + 2147483648LL);
      for (int i = 10; i >= 0; --i, v /= 10)
        digits[static_cast<std::size_t>(i)] = static_cast<char16_t>(u'0' + v % 10);
      return digits;
    };
    std::vector<std::u16string> key;
    const std::vector<std::u16string> albumTies = {album, number(t.disc), number(t.number), title};
    switch (sortType) {
      case 3:
        key = {title, artist, album, number(t.disc), number(t.number)};
        break;
      case 4:
        // Tracks without an album by artist.
        key = {album, album.empty() ? artist : u"", number(t.disc), number(t.number), title};
        break;
      case 5:
        key = {artist};
        key.insert(key.end(), albumTies.begin(), albumTies.end());
        break;
      case 7:
        key = {t.genre, artist};
        key.insert(key.end(), albumTies.begin(), albumTies.end());
        break;
      case 0x12:
        key = {composer};
        key.insert(key.end(), albumTies.begin(), albumTies.end());
        break;
      default:
        return std::nullopt;
    }
    for (auto& text : key) {
      if (!Ascii(text)) return std::nullopt;
      text = Filed(text, byValue);
    }
    return key;
  }

  // An ASCII text as the device software files it: tracks without the text after all others,
  // those beginning with a digit after those beginning with a letter, and those without a
  // letter or digit after both; leading punctuation and letter case not counted; then a space
  // before punctuation, punctuation before digits, digits before letters; apostrophes and
  // hyphens only between texts alike in all else, the one without them first.
  static std::u16string Filed(const std::u16string& text, bool byValue) {
    if (text.empty()) return u"\xFFFF";
    const auto alnum = [](char16_t c) {
      return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    };
    const auto digit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    const auto soft = [](char16_t c) { return c == u'\'' || c == u'-'; };
    std::size_t first = 0;
    while (first < text.size() && !alnum(text[first])) ++first;
    if (first == text.size()) return u"\xFFFE" + text;
    std::u16string filed(1, digit(text[first]) ? u'\x02' : u'\x01');
    const std::u16string lower = Lower(text.substr(first));
    for (std::size_t i = 0; i < lower.size(); ++i) {
      const char16_t c = lower[i];
      if (soft(c)) continue;
      if (digit(c) && byValue) {
        std::size_t end = i;
        while (end < lower.size() && digit(lower[end])) ++end;
        std::size_t from = i;
        while (from + 1 < end && lower[from] == u'0') ++from;
        filed.push_back(static_cast<char16_t>(0x1100 + (end - from)));
        for (std::size_t d = from; d < end; ++d)
          filed.push_back(static_cast<char16_t>(0x1000 + lower[d]));
        i = end - 1;
      } else if (c == u' ') {
        filed.push_back(c);
      } else {
        filed.push_back(static_cast<char16_t>((digit(c) ? 0x1000 : alnum(c) ? 0x2000 : 0x100) + c));
      }
    }
    filed.push_back(u'\x01');
    for (const char16_t c : lower) filed.push_back(soft(c) ? u'b' : u'a');
    return filed;
  }

  static char16_t Letter(const std::u16string& filed) {
    if (filed == u"\xFFFF") return 0;
    if (filed[0] != u'\x01') return u'0';
    return static_cast<char16_t>(filed[1] - 0x2000 - 32);
  }

  void CheckIndex(const Index& index, const std::vector<Index>& all) {
    const std::size_t n = tracks_.size();
    if (!index.jump) {
      std::vector<std::uint32_t> sorted = index.entries;
      std::sort(sorted.begin(), sorted.end());
      for (std::size_t i = 0; i < sorted.size(); ++i) {
        if (sorted.size() != n || sorted[i] != i) {
          Problem(0, "sort index " + std::to_string(index.sortType) + " is no permutation of the " +
                         std::to_string(n) + " tracks");
          return;
        }
      }
      for (std::size_t i = 1; i < index.entries.size(); ++i) {
        const auto outOfOrder = [&](bool byValue) {
          const auto a = Key(index.sortType, tracks_[index.entries[i - 1]], byValue);
          const auto b = Key(index.sortType, tracks_[index.entries[i]], byValue);
          return a && b && *b < *a;
        };
        if (outOfOrder(true) && outOfOrder(false)) {
          Problem(0, "sort index " + std::to_string(index.sortType) + " out of order at place " +
                         std::to_string(i));
          return;
        }
      }
      return;
    }
    // A jump table follows the index of its order.
    const Index* over = nullptr;
    for (const Index& other : all) {
      if (!other.jump && other.sortType == index.sortType) over = &other;
    }
    std::uint32_t next = 0;
    for (std::size_t e = 0; e + 2 < index.entries.size() + 0; e += 3) {
      const std::uint32_t start = index.entries[e + 1], count = index.entries[e + 2];
      if (start != next || count == 0) {
        Problem(0, "jump table " + std::to_string(index.sortType) + " has a gap or an empty run");
        return;
      }
      if (over != nullptr && over->entries.size() == n && start < n) {
        const Track& first = tracks_[over->entries[start]];
        const auto key = Key(index.sortType, first, true);
        if (key && Letter((*key)[0]) != index.entries[e]) {
          Problem(0, "jump table " + std::to_string(index.sortType) + " letter does not begin run");
          return;
        }
      }
      next = start + count;
    }
    if (next != n)
      Problem(0, "jump table " + std::to_string(index.sortType) + " does not cover the tracks");
  }

  struct Playlist {
    bool master = false;
    std::vector<std::uint32_t> members;
    std::vector<Index> indexes;
  };

  Bytes image_;
  LibraryCheck result_;
  std::vector<Track> tracks_;
  std::vector<Playlist> playlists_;
  std::set<std::uint32_t> albums_, artists_;
  bool haveAlbums_ = false, haveArtists_ = false;
};

}  // namespace

std::string LibraryCheck::Report() const {
  std::string text;
  for (const auto& problem : problems) text += problem + "\n";
  return text;
}

LibraryCheck CheckLibrary(std::span<const std::byte> image) {
  Walker walker(image);
  return walker.Run();
}

}  // namespace halyard::test
