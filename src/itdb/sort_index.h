// The orders in which the device shows the tracks of its menus (Songs, Albums, Artists, Genres,
// Composers), kept in the master playlist as sort indexes (track positions in order) and jump
// tables (where each initial letter's run begins in an index). Without them, or with stale ones,
// the device lists new tracks at the end or not at all.
//
// Each order compares texts as the device software files them (itdb/collation.h), a track's
// sort field standing in for its field when it has one, and a missing disc or track number (0)
// after the others; with the device software's ties:
//   title     title, artist, album, disc, track number
//   album     album (the tracks without one by artist), disc, track number, title
//   artist    artist, album, disc, track number, title
//   genre     genre, artist, album, disc, track number, title
//   composer  composer, album, disc, track number, title
// and finally the position in the track list, so that equal tracks keep their order.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "itdb/collation.h"

namespace halyard::itdb {

// What the orders read of one track: each text is the sort field when the track has a
// non-empty one, else the field itself (empty when it has neither). The texts are views: their
// holder outlives the keys.
struct SortKeys {
  std::u16string_view title;
  std::u16string_view album;
  std::u16string_view artist;
  std::u16string_view genre;
  std::u16string_view composer;
  std::int32_t discNumber = 0;
  std::int32_t trackNumber = 0;
};

// True for the sort orders this library rebuilds (title, album, artist, genre, composer).
[[nodiscard]] bool IsKnownSortType(std::uint32_t sortType);

// The track positions (0 to tracks.size() - 1) in the order `sortType` asks for; the positions
// in track-list order for a sort type that is not known.
[[nodiscard]] std::vector<std::uint32_t> SortOrder(std::uint32_t sortType,
                                                   std::span<const SortKeys> tracks,
                                                   DigitOrder digits = DigitOrder::ByValue);

// Negative, 0 or positive as the order `sortType` puts `a` before, with or after `b` (0 also for
// a sort type that is not known).
[[nodiscard]] int CompareTracks(std::uint32_t sortType, const SortKeys& a, const SortKeys& b,
                                DigitOrder digits);

// An index of `sortType` as a database holds it: track positions in its order.
struct HeldIndex {
  std::uint32_t sortType = 0;
  std::vector<std::uint32_t> order;
};

// The orders of one set of tracks, each sorted once when first asked for: the texts are
// compared by their rank among all texts of their field, found by one sort per field.
class SortOrders {
 public:
  explicit SortOrders(std::span<const SortKeys> tracks, DigitOrder digits = DigitOrder::ByValue);
  // As SortOrder(sortType, tracks, digits()) gives it.
  [[nodiscard]] const std::vector<std::uint32_t>& Of(std::uint32_t sortType);
  // As CompareTracks compares the tracks at positions `x` and `y`.
  [[nodiscard]] int Compare(std::uint32_t sortType, std::uint32_t x, std::uint32_t y) const;
  [[nodiscard]] DigitOrder digits() const { return digits_; }

 private:
  struct Ranks {
    std::uint32_t title, album, artist, genre, composer;
    std::uint32_t discNumber, trackNumber;
  };
  DigitOrder digits_;
  std::vector<Ranks> ranks_;
  std::vector<std::pair<std::uint32_t, std::vector<std::uint32_t>>> orders_;
};

// How the indexes a database already holds compare digits: one by one where more of their
// neighbouring tracks follow that than follow the digits' value; by value otherwise (also when no
// pair tells), as the newest of the real databases seen has them. `suspect`, the position of a
// track whose keys changed since the indexes were made, changes nothing of the answer: its pairs
// are the likeliest to fit neither way, and are counted first so that the others mostly need not
// be.
[[nodiscard]] DigitOrder DigitsLike(std::span<const SortKeys> tracks,
                                    std::span<const HeldIndex> indexes,
                                    std::optional<std::uint32_t> suspect = std::nullopt);

// The orders of `tracks` with digits compared as DigitsLike finds them.
[[nodiscard]] SortOrders OrdersLike(std::span<const SortKeys> tracks,
                                    std::span<const HeldIndex> indexes);

// True when `order` names tracks of `tracks`, none twice, each before the next or tying with it at
// a lower position; holding every position, it is then the order SortOrder(sortType, tracks,
// digits) gives.
[[nodiscard]] bool IsSortOrder(std::uint32_t sortType, std::span<const SortKeys> tracks,
                               std::span<const std::uint32_t> order, DigitOrder digits);

// Inserts `position` into `order`, the other tracks in order (as IsSortOrder accepts them), where
// the order `sortType` puts it, by binary search.
void InsertIntoOrder(std::uint32_t sortType, std::span<const SortKeys> tracks,
                     std::vector<std::uint32_t>& order, std::uint32_t position, DigitOrder digits);

// Negative, 0 or positive as `a` sorts before, with or after `b`, letter case ignored.
[[nodiscard]] int CompareIgnoringCase(std::u16string_view a, std::u16string_view b);

// One run of tracks whose texts begin with the same letter, in an index of `sortType`.
struct JumpEntry {
  char16_t letter = 0;
  std::uint32_t start = 0;  // place in the index of the run's first track
  std::uint32_t count = 0;
};

// The letter a text files under in a jump table: its first letter or digit, letters in upper
// case, every digit (and a text with neither) as '0'; an empty text under 0, the device
// software's group of tracks without the text.
[[nodiscard]] char16_t JumpLetter(std::u16string_view text);

// The text of `keys` that the order `sortType` files the track under first.
[[nodiscard]] std::u16string_view PrimaryText(std::uint32_t sortType, const SortKeys& keys);

// The jump table of an index in `order` (as SortOrder gives it): one entry per run of equal
// letters, in index order.
[[nodiscard]] std::vector<JumpEntry> JumpEntries(std::uint32_t sortType,
                                                 std::span<const SortKeys> tracks,
                                                 std::span<const std::uint32_t> order);

}  // namespace halyard::itdb
