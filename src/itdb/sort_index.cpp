#include "itdb/sort_index.h"

#include <algorithm>
#include <numeric>
#include <tuple>

#include "itdb/track_fields.h"

namespace halyard::itdb {
namespace {

// The rank of an empty text, past every other's.
constexpr std::uint32_t kEmptyRank = 0xFFFFFFFFu;

// Lower case of one UTF-16 unit for the scripts whose capitals the device's menus fold: Latin
// (ASCII, Latin-1, Latin Extended-A), Greek and Cyrillic. Other units compare as they are.
char16_t FoldCase(char16_t unit) {
  if (unit >= u'A' && unit <= u'Z') return static_cast<char16_t>(unit + 0x20);
  if (unit < 0xC0) return unit;
  if (unit <= 0xDE) return unit == 0xD7 ? unit : static_cast<char16_t>(unit + 0x20);
  if (unit >= 0x100 && unit <= 0x17F) {
    // Latin Extended-A pairs capitals and small letters side by side, mostly even then odd; the
    // run from 0x139 to 0x148 and from 0x179 on pairs odd then even.
    const bool oddFirst = (unit >= 0x139 && unit <= 0x148) || unit >= 0x179;
    const bool capital = oddFirst ? (unit & 1) != 0 : (unit & 1) == 0;
    if (unit == 0x130 || unit == 0x131 || unit == 0x138 || unit == 0x149 || unit == 0x178 ||
        unit == 0x17F) {
      return unit;
    }
    return capital ? static_cast<char16_t>(unit + 1) : unit;
  }
  if (unit >= 0x391 && unit <= 0x3AB && unit != 0x3A2) return static_cast<char16_t>(unit + 0x20);
  if (unit >= 0x410 && unit <= 0x42F) return static_cast<char16_t>(unit + 0x20);
  if (unit >= 0x400 && unit <= 0x40F) return static_cast<char16_t>(unit + 0x50);
  return unit;
}

// Upper case, the inverse of FoldCase where it folds.
char16_t RaiseCase(char16_t unit) {
  if (unit >= u'a' && unit <= u'z') return static_cast<char16_t>(unit - 0x20);
  if (unit >= 0xE0 && unit <= 0xFE && unit != 0xF7) return static_cast<char16_t>(unit - 0x20);
  if (unit >= 0x100 && unit <= 0x17F) {
    for (const char16_t candidate : {static_cast<char16_t>(unit - 1), unit}) {
      if (candidate != unit && FoldCase(candidate) == unit) return candidate;
    }
    return unit;
  }
  if (unit >= 0x3B1 && unit <= 0x3CB && unit != 0x3C2) return static_cast<char16_t>(unit - 0x20);
  if (unit >= 0x430 && unit <= 0x44F) return static_cast<char16_t>(unit - 0x20);
  if (unit >= 0x450 && unit <= 0x45F) return static_cast<char16_t>(unit - 0x50);
  return unit;
}

bool IsDigit(char16_t unit) {
  return unit >= u'0' && unit <= u'9';
}

// Letters and digits for the jump tables: ASCII's, the letters of Latin-1, and every unit past
// Latin-1 that is not a space, punctuation or a symbol of the general blocks.
bool IsLetterOrDigit(char16_t unit) {
  if (unit < 0x80) {
    return IsDigit(unit) || (unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z');
  }
  if (unit < 0x100) return unit >= 0xC0 && unit != 0xD7 && unit != 0xF7;
  if (unit >= 0x2000 && unit <= 0x2BFF) return false;  // punctuation, symbols, arrows
  if (unit >= 0x3000 && unit <= 0x303F) return false;  // CJK punctuation
  if (unit >= 0xDC00 && unit <= 0xDFFF) return false;  // second halves of pairs
  return unit != 0xFEFF;
}

// The letter a small Latin-1 letter is filed under: its accent dropped ("ê" under "e").
char16_t BaseLetter(char16_t unit) {
  // From U+00E0 on: àáâãäåæ çèéêë ìíîï ðñòóôõö ÷ øùúûü ýþÿ
  constexpr char16_t kBases[] = u"aaaaaaaceeeeiiiidnooooo\xF7ouuuuy\xFEy";
  if (unit < 0xE0 || unit > 0xFF) return unit;
  return kBases[unit - 0xE0];
}

// What an order compares of a text, as the device software files it: punctuation not counted
// (spaces after the first letter or digit do count), letters in lower case without their
// accents, texts that begin
// with a letter before those that begin with a digit (or hold no letter or digit at all); then,
// between texts that are alike so far, the whole text. Empty for an empty text.
std::u16string CollationKey(std::u16string_view text) {
  constexpr char16_t kLetterFirst = 1;
  constexpr char16_t kDigitFirst = 2;
  std::size_t first = 0;
  while (first < text.size() && !IsLetterOrDigit(text[first])) ++first;
  if (text.empty()) return {};
  if (first == text.size()) return std::u16string(1, kDigitFirst);
  std::u16string key(1, IsDigit(text[first]) ? kDigitFirst : kLetterFirst);
  key.reserve(text.size() - first + 1);
  for (std::size_t i = first; i < text.size(); ++i) {
    if (text[i] == u' ' || IsLetterOrDigit(text[i])) key.push_back(BaseLetter(FoldCase(text[i])));
  }
  // Texts equal but for their punctuation follow each other by the whole text.
  key.push_back(0);
  for (const char16_t unit : text) key.push_back(FoldCase(unit));
  return key;
}

// A disc or track number as the orders compare it: a track without one (0) after the others.
std::uint32_t NumberRank(std::int32_t number) {
  return number <= 0 ? kEmptyRank : static_cast<std::uint32_t>(number);
}

int CompareNumbers(std::int32_t a, std::int32_t b) {
  return a < b ? -1 : (a > b ? 1 : 0);
}

}  // namespace

bool IsKnownSortType(std::uint32_t sortType) {
  switch (sortType) {
    case fields::sort_type::kTitle:
    case fields::sort_type::kAlbum:
    case fields::sort_type::kArtist:
    case fields::sort_type::kGenre:
    case fields::sort_type::kComposer:
      return true;
    default:
      return false;
  }
}

int CompareIgnoringCase(std::u16string_view a, std::u16string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    const char16_t x = FoldCase(a[i]);
    const char16_t y = FoldCase(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return CompareNumbers(static_cast<std::int32_t>(a.size() > common),
                        static_cast<std::int32_t>(b.size() > common));
}

std::vector<std::uint32_t> SortOrder(std::uint32_t sortType, std::span<const SortKeys> tracks) {
  SortOrders orders(tracks);
  return orders.Of(sortType);
}

SortOrders::SortOrders(std::span<const SortKeys> tracks) : ranks_(tracks.size()) {
  // Each field's texts, folded, sorted once: equal texts share a rank.
  std::vector<std::u16string> folded(tracks.size());
  std::vector<std::uint32_t> byText(tracks.size());
  const auto rank = [&](std::u16string SortKeys::*field, std::uint32_t Ranks::*into) {
    for (std::size_t i = 0; i < tracks.size(); ++i) folded[i] = CollationKey(tracks[i].*field);
    std::iota(byText.begin(), byText.end(), 0u);
    std::sort(byText.begin(), byText.end(),
              [&](std::uint32_t x, std::uint32_t y) { return folded[x] < folded[y]; });
    // Empty texts come last: they sort first, so the ranks wrap them past the largest.
    std::uint32_t current = 0;
    for (std::size_t i = 0; i < byText.size(); ++i) {
      if (i > 0 && folded[byText[i]] != folded[byText[i - 1]]) ++current;
      ranks_[byText[i]].*into = folded[byText[i]].empty() ? kEmptyRank : current;
    }
  };
  rank(&SortKeys::title, &Ranks::title);
  rank(&SortKeys::album, &Ranks::album);
  rank(&SortKeys::artist, &Ranks::artist);
  rank(&SortKeys::genre, &Ranks::genre);
  rank(&SortKeys::composer, &Ranks::composer);
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    ranks_[i].discNumber = NumberRank(tracks[i].discNumber);
    ranks_[i].trackNumber = NumberRank(tracks[i].trackNumber);
  }
}

const std::vector<std::uint32_t>& SortOrders::Of(std::uint32_t sortType) {
  for (const auto& [type, order] : orders_) {
    if (type == sortType) return order;
  }
  std::vector<std::uint32_t> order(ranks_.size());
  std::iota(order.begin(), order.end(), 0u);
  if (IsKnownSortType(sortType)) {
    const auto key = [&](std::uint32_t i) {
      const Ranks& r = ranks_[i];
      const auto album = std::make_tuple(r.album, r.discNumber, r.trackNumber, r.title);
      switch (sortType) {
        case fields::sort_type::kTitle:
          return std::tuple_cat(std::make_tuple(r.title, 0u, 0u), std::make_tuple(0u, 0u, 0u, 0u));
        case fields::sort_type::kAlbum:
          return std::tuple_cat(std::make_tuple(0u, 0u, 0u), album);
        case fields::sort_type::kArtist:
          return std::tuple_cat(std::make_tuple(r.artist, 0u, 0u), album);
        case fields::sort_type::kGenre:
          return std::tuple_cat(std::make_tuple(r.genre, r.artist, 0u), album);
        default:
          return std::tuple_cat(std::make_tuple(r.composer, 0u, 0u), album);
      }
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t x, std::uint32_t y) { return key(x) < key(y); });
  }
  orders_.emplace_back(sortType, std::move(order));
  return orders_.back().second;
}

char16_t JumpLetter(std::u16string_view text) {
  if (text.empty()) return 0;
  for (const char16_t unit : text) {
    if (!IsLetterOrDigit(unit)) continue;
    return IsDigit(unit) ? u'0' : RaiseCase(unit);
  }
  return u'0';
}

std::u16string_view PrimaryText(std::uint32_t sortType, const SortKeys& keys) {
  switch (sortType) {
    case fields::sort_type::kAlbum:
      return keys.album;
    case fields::sort_type::kArtist:
      return keys.artist;
    case fields::sort_type::kGenre:
      return keys.genre;
    case fields::sort_type::kComposer:
      return keys.composer;
    default:
      return keys.title;
  }
}

std::vector<JumpEntry> JumpEntries(std::uint32_t sortType, std::span<const SortKeys> tracks,
                                   std::span<const std::uint32_t> order) {
  std::vector<JumpEntry> entries;
  for (std::uint32_t place = 0; place < order.size(); ++place) {
    if (order[place] >= tracks.size()) continue;
    const char16_t letter = JumpLetter(PrimaryText(sortType, tracks[order[place]]));
    if (entries.empty() || entries.back().letter != letter) {
      entries.push_back(JumpEntry{letter, place, 0});
    }
    ++entries.back().count;
  }
  return entries;
}

}  // namespace halyard::itdb
