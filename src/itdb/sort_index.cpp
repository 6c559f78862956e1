#include "itdb/sort_index.h"

#include <algorithm>
#include <numeric>
#include <optional>

#include "itdb/layout.h"

namespace halyard::itdb {
namespace {

using collation::FoldCase;
using collation::IsDigit;
using collation::IsLetterOrDigit;
using collation::RaiseCase;

// The rank of an empty text, past every other's.
constexpr std::uint32_t kEmptyRank = 0xFFFFFFFFu;

// What an order compares, in turn, until two tracks differ.
enum class Field { Title, Album, Artist, Genre, Composer, Disc, Track, ArtistWithoutAlbum };

std::span<const Field> TiesOf(std::uint32_t sortType) {
  using enum Field;
  static constexpr Field kTitle[] = {Title, Artist, Album, Disc, Track};
  // Tracks without an album are grouped by their artist, those of one album are not.
  static constexpr Field kAlbum[] = {Album, ArtistWithoutAlbum, Disc, Track, Title};
  static constexpr Field kArtist[] = {Artist, Album, Disc, Track, Title};
  static constexpr Field kGenre[] = {Genre, Artist, Album, Disc, Track, Title};
  static constexpr Field kComposer[] = {Composer, Album, Disc, Track, Title};
  switch (sortType) {
    case sort_type::kTitle:
      return kTitle;
    case sort_type::kAlbum:
      return kAlbum;
    case sort_type::kArtist:
      return kArtist;
    case sort_type::kGenre:
      return kGenre;
    case sort_type::kComposer:
      return kComposer;
    default:
      return {};
  }
}

// A disc or track number as the orders compare it: a track without one (0) after the others.
std::uint32_t NumberRank(std::int32_t number) {
  return number <= 0 ? kEmptyRank : static_cast<std::uint32_t>(number);
}

int Sign(std::uint32_t a, std::uint32_t b) {
  return a < b ? -1 : (a > b ? 1 : 0);
}

// A track's rank in `field` (SortOrders' ranks of it).
template <typename TrackRanks>
std::uint32_t RankOf(const TrackRanks& r, Field field) {
  switch (field) {
    case Field::Title:
      return r.title;
    case Field::Album:
      return r.album;
    case Field::Artist:
      return r.artist;
    case Field::ArtistWithoutAlbum:
      return r.album == kEmptyRank ? r.artist : 0u;
    case Field::Genre:
      return r.genre;
    case Field::Composer:
      return r.composer;
    case Field::Disc:
      return r.discNumber;
    default:
      return r.trackNumber;
  }
}

std::u16string_view TextOf(const SortKeys& keys, Field field) {
  switch (field) {
    case Field::Album:
      return keys.album;
    case Field::Artist:
    case Field::ArtistWithoutAlbum:
      return keys.artist;
    case Field::Genre:
      return keys.genre;
    case Field::Composer:
      return keys.composer;
    default:
      return keys.title;
  }
}

}  // namespace

bool IsKnownSortType(std::uint32_t sortType) {
  return !TiesOf(sortType).empty();
}

int CompareIgnoringCase(std::u16string_view a, std::u16string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    const char16_t x = FoldCase(a[i]);
    const char16_t y = FoldCase(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return Sign(static_cast<std::uint32_t>(a.size() > common),
              static_cast<std::uint32_t>(b.size() > common));
}

int CompareTracks(std::uint32_t sortType, const SortKeys& a, const SortKeys& b, DigitOrder digits) {
  for (const Field field : TiesOf(sortType)) {
    int result = 0;
    if (field == Field::Disc) {
      result = Sign(NumberRank(a.discNumber), NumberRank(b.discNumber));
    } else if (field == Field::Track) {
      result = Sign(NumberRank(a.trackNumber), NumberRank(b.trackNumber));
    } else if (field != Field::ArtistWithoutAlbum || a.album.empty()) {
      // (The albums compared equal before: both are empty or neither is.)
      result = CompareFiled(TextOf(a, field), TextOf(b, field), digits);
    }
    if (result != 0) return result;
  }
  return 0;
}

std::vector<std::uint32_t> SortOrder(std::uint32_t sortType, std::span<const SortKeys> tracks,
                                     DigitOrder digits) {
  SortOrders orders(tracks, digits);
  return orders.Of(sortType);
}

SortOrders::SortOrders(std::span<const SortKeys> tracks, DigitOrder digits)
    : digits_(digits), ranks_(tracks.size()) {
  // Each field's texts filed once and sorted once: texts that file alike share a rank.
  std::vector<std::vector<std::uint32_t>> filed(tracks.size());
  std::vector<std::uint32_t> byText(tracks.size());
  const auto rank = [&](std::u16string_view SortKeys::*field, std::uint32_t Ranks::*into) {
    for (std::size_t i = 0; i < tracks.size(); ++i) filed[i] = FilingKey(tracks[i].*field, digits);
    std::iota(byText.begin(), byText.end(), 0u);
    std::sort(byText.begin(), byText.end(),
              [&](std::uint32_t x, std::uint32_t y) { return filed[x] < filed[y]; });
    // Empty texts come last: they sort first, so the ranks wrap them past the largest.
    std::uint32_t current = 0;
    for (std::size_t i = 0; i < byText.size(); ++i) {
      if (i > 0 && filed[byText[i]] != filed[byText[i - 1]]) ++current;
      ranks_[byText[i]].*into = filed[byText[i]].empty() ? kEmptyRank : current;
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
  const std::span<const Field> ties = TiesOf(sortType);
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t x, std::uint32_t y) {
    for (const Field field : ties) {
      const std::uint32_t a = RankOf(ranks_[x], field), b = RankOf(ranks_[y], field);
      if (a != b) return a < b;
    }
    return false;
  });
  orders_.emplace_back(sortType, std::move(order));
  return orders_.back().second;
}

int SortOrders::Compare(std::uint32_t sortType, std::uint32_t x, std::uint32_t y) const {
  for (const Field field : TiesOf(sortType)) {
    const int result = Sign(RankOf(ranks_[x], field), RankOf(ranks_[y], field));
    if (result != 0) return result;
  }
  return 0;
}

DigitOrder DigitsLike(std::span<const SortKeys> tracks, std::span<const HeldIndex> indexes,
                      std::optional<std::uint32_t> suspect) {
  std::vector<bool> hasDigit(tracks.size());
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    const SortKeys& keys = tracks[i];
    for (const std::u16string_view text :
         {keys.title, keys.album, keys.artist, keys.genre, keys.composer}) {
      if (std::any_of(text.begin(), text.end(), IsDigit)) hasDigit[i] = true;
    }
  }
  struct Pair {
    std::uint32_t sortType;
    const SortKeys* a;
    const SortKeys* b;
  };
  // Only neighbours that both hold digits can tell the two apart. `visit` returns false to stop.
  const auto eachTellingPair = [&](bool suspects, const auto& visit) {
    for (const HeldIndex& index : indexes) {
      if (!IsKnownSortType(index.sortType)) continue;
      for (std::size_t i = 1; i < index.order.size(); ++i) {
        const std::uint32_t x = index.order[i - 1], y = index.order[i];
        if (x >= tracks.size() || y >= tracks.size() || !hasDigit[x] || !hasDigit[y]) continue;
        if ((x == suspect || y == suspect) != suspects) continue;
        if (!visit(Pair{index.sortType, &tracks[x], &tracks[y]})) return;
      }
    }
  };
  const auto fits = [](const Pair& pair, DigitOrder digits) {
    return CompareTracks(pair.sortType, *pair.a, *pair.b, digits) <= 0;
  };
  const auto allFit = [&](DigitOrder digits) {
    bool fit = true;
    eachTellingPair(false, [&](const Pair& pair) { return fit = fits(pair, digits); });
    return fit;
  };
  // A pair votes for the way it fits when it does not fit the other. The suspect's pairs are
  // counted first; while every other pair fits one way, only pairs that do not fit the other
  // way can outvote them, and counting those stops once they do.
  std::size_t valueVotes = 0, digitVotes = 0;
  const auto vote = [&](const Pair& pair) {
    const bool valueFits = fits(pair, DigitOrder::ByValue);
    const bool digitsFit = fits(pair, DigitOrder::OneByOne);
    valueVotes += valueFits && !digitsFit;
    digitVotes += digitsFit && !valueFits;
    return true;
  };
  eachTellingPair(true, vote);
  if (allFit(DigitOrder::ByValue)) {
    eachTellingPair(false, [&](const Pair& pair) {
      valueVotes += !fits(pair, DigitOrder::OneByOne);
      return valueVotes < digitVotes;
    });
  } else if (allFit(DigitOrder::OneByOne)) {
    eachTellingPair(false, [&](const Pair& pair) {
      digitVotes += !fits(pair, DigitOrder::ByValue);
      return digitVotes <= valueVotes;
    });
  } else {
    eachTellingPair(false, vote);
  }
  return digitVotes > valueVotes ? DigitOrder::OneByOne : DigitOrder::ByValue;
}

SortOrders OrdersLike(std::span<const SortKeys> tracks, std::span<const HeldIndex> indexes) {
  return SortOrders(tracks, DigitsLike(tracks, indexes));
}

namespace {

// Whether the track at `x` comes before the one at `y`: by the order, then by position.
bool Before(std::uint32_t sortType, std::span<const SortKeys> tracks, std::uint32_t x,
            std::uint32_t y, DigitOrder digits) {
  const int result = CompareTracks(sortType, tracks[x], tracks[y], digits);
  return result < 0 || (result == 0 && x < y);
}

}  // namespace

bool IsSortOrder(std::uint32_t sortType, std::span<const SortKeys> tracks,
                 std::span<const std::uint32_t> order, DigitOrder digits) {
  if (!IsKnownSortType(sortType)) return false;
  std::vector<bool> seen(tracks.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    const std::uint32_t position = order[i];
    if (position >= tracks.size() || seen[position]) return false;
    seen[position] = true;
    if (i > 0 && !Before(sortType, tracks, order[i - 1], position, digits)) return false;
  }
  return true;
}

void InsertIntoOrder(std::uint32_t sortType, std::span<const SortKeys> tracks,
                     std::vector<std::uint32_t>& order, std::uint32_t position, DigitOrder digits) {
  const auto place = std::partition_point(order.begin(), order.end(), [&](std::uint32_t other) {
    return Before(sortType, tracks, other, position, digits);
  });
  order.insert(place, position);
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
    case sort_type::kAlbum:
      return keys.album;
    case sort_type::kArtist:
      return keys.artist;
    case sort_type::kGenre:
      return keys.genre;
    case sort_type::kComposer:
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
