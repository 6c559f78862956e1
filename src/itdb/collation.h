// How the device's desktop software files one text in its menus, learnt from the orders it
// wrote into real databases. Leading punctuation and spaces do not count ("(Interview)" files
// under I); after that, a space before every other character, punctuation and symbols before
// digits, digits before letters, letters without their case or accent; an apostrophe or a
// hyphen-minus counts only between texts alike in everything else, the text without it first
// ("Secondhand" before "Second-Hand"); then the accents (the plain letter first). Texts that
// begin with a letter come before those that begin with a digit, and those before the texts
// with no letter or digit at all; an empty text comes after every other.
//
// Digits compare in one of two ways, as releases of the desktop software differ: by the value
// of each run of digits ("5 Minutes" before "100 Ways"), or one by one ("121" before "25").
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace halyard::itdb {

enum class DigitOrder { ByValue, OneByOne };

// Weights whose lexicographic order is the filing order of `text`; empty for an empty text,
// which the callers put last.
[[nodiscard]] std::vector<std::uint32_t> FilingKey(std::u16string_view text, DigitOrder digits);

// Negative, 0 or positive as `a` files before, with or after `b` (an empty text last).
[[nodiscard]] int CompareFiled(std::u16string_view a, std::u16string_view b, DigitOrder digits);

namespace collation {

// Lower case of one UTF-16 unit for the scripts whose capitals the device's menus fold: Latin
// (ASCII, Latin-1, Latin Extended-A), Greek and Cyrillic. Other units are returned as they are.
[[nodiscard]] char16_t FoldCase(char16_t unit);
// Upper case, the inverse of FoldCase where it folds.
[[nodiscard]] char16_t RaiseCase(char16_t unit);
[[nodiscard]] bool IsDigit(char16_t unit);
// Letters and digits: ASCII's, the letters of Latin-1, and every unit past Latin-1 that is not
// a space, punctuation or a symbol of the general blocks.
[[nodiscard]] bool IsLetterOrDigit(char16_t unit);

}  // namespace collation
}  // namespace halyard::itdb
