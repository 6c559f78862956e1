#include "itdb/collation.h"

#include <algorithm>

namespace halyard::itdb {
namespace collation {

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

}  // namespace collation

namespace {

using collation::FoldCase;
using collation::IsDigit;
using collation::IsLetterOrDigit;

// The weights of the first level, in their order; a level ends with kEndOfLevel, below all.
constexpr std::uint32_t kEndOfLevel = 0;
constexpr std::uint32_t kSpace = 1;
constexpr std::uint32_t kSymbols = 0x10;  // + the unit
constexpr std::uint32_t kDigits = 0x20000;
constexpr std::uint32_t kLetters = 0x30000;  // + the small letter without its accent

// Which kind of text it is, the key's first weight.
constexpr std::uint32_t kBeginsWithLetter = 1;
constexpr std::uint32_t kBeginsWithDigit = 2;
constexpr std::uint32_t kNoLetterOrDigit = 3;

// Counted only between texts alike in all else.
bool IsSoftPunctuation(char16_t unit) {
  return unit == u'\'' || unit == u'-';
}

// The letter a small Latin-1 letter is filed under: its accent dropped ("ê" under "e").
char16_t BaseLetter(char16_t unit) {
  // From U+00E0 on: àáâãäåæ çèéêë ìíîï ðñòóôõö ÷ øùúûü ýþÿ
  constexpr char16_t kBases[] = u"aaaaaaaceeeeiiiidnooooo\xF7ouuuuy\xFEy";
  if (unit < 0xE0 || unit > 0xFF) return unit;
  return kBases[unit - 0xE0];
}

}  // namespace

std::vector<std::uint32_t> FilingKey(std::u16string_view text, DigitOrder digits) {
  std::vector<std::uint32_t> key;
  if (text.empty()) return key;
  std::size_t first = 0;
  while (first < text.size() && !IsLetterOrDigit(text[first])) ++first;
  if (first == text.size()) {
    // Nothing to file under: the text as it is, after every text that has a letter or digit.
    key.push_back(kNoLetterOrDigit);
    for (const char16_t unit : text) key.push_back(kSymbols + unit);
    return key;
  }
  const std::u16string_view filed = text.substr(first);
  key.reserve(3 * filed.size() + 4);
  key.push_back(IsDigit(filed.front()) ? kBeginsWithDigit : kBeginsWithLetter);
  for (std::size_t i = 0; i < filed.size();) {
    const char16_t unit = filed[i];
    if (IsDigit(unit) && digits == DigitOrder::ByValue) {
      // The run's length without its leading zeros, then its digits: a longer number is larger.
      std::size_t end = i;
      while (end < filed.size() && IsDigit(filed[end])) ++end;
      std::size_t significant = i;
      while (significant < end && filed[significant] == u'0') ++significant;
      key.push_back(kDigits +
                    static_cast<std::uint32_t>(std::min<std::size_t>(end - significant, 0xFFFF)));
      for (std::size_t d = significant; d < end; ++d) key.push_back(kDigits + (filed[d] - u'0'));
      i = end;
      continue;
    }
    ++i;
    if (IsSoftPunctuation(unit)) continue;
    if (unit == u' ') {
      key.push_back(kSpace);
    } else if (IsDigit(unit)) {
      key.push_back(kDigits + (unit - u'0'));
    } else if (IsLetterOrDigit(unit)) {
      key.push_back(kLetters + BaseLetter(FoldCase(unit)));
    } else {
      key.push_back(kSymbols + unit);
    }
  }
  key.push_back(kEndOfLevel);
  // Accents: a plain letter before the same letter with one.
  for (const char16_t unit : filed) {
    if (IsSoftPunctuation(unit)) continue;
    const char16_t folded = FoldCase(unit);
    key.push_back(BaseLetter(folded) == folded ? 1u : 2u + folded);
  }
  key.push_back(kEndOfLevel);
  // Apostrophes and hyphens: where the other text has a letter, the one without them first.
  for (const char16_t unit : filed) key.push_back(IsSoftPunctuation(unit) ? 2u : 1u);
  return key;
}

namespace {

// The weights of FilingKey(text, digits), one at a time, so that two texts compare without
// either key being built: most pairs differ within their first few letters.
class FilingWeights {
 public:
  // `text` is not empty and files from `first` on (its first letter or digit, or its size when it
  // has none); the weights of each level start at `skip` units past `first`, where the units
  // before give the same weights in the text compared with.
  FilingWeights(std::u16string_view text, std::size_t first, std::size_t skip, DigitOrder digits)
      : digits_(digits), skip_(skip), at_(skip) {
    if (first == text.size()) {
      text_ = text;
      stage_ = Stage::NoLetterOrDigit;
      pending_ = kNoLetterOrDigit;
    } else {
      text_ = text.substr(first);
      stage_ = Stage::Letters;
      pending_ = IsDigit(text_.front()) ? kBeginsWithDigit : kBeginsWithLetter;
    }
  }

  // The next weight; false past the last.
  bool Next(std::uint32_t& weight) {
    if (pending_ != kNone) {
      weight = pending_;
      pending_ = kNone;
      return true;
    }
    switch (stage_) {
      case Stage::NoLetterOrDigit:
        if (at_ == text_.size()) return false;
        weight = kSymbols + text_[at_++];
        return true;
      case Stage::Letters:
        return NextLetter(weight);
      case Stage::Accents:
        while (at_ < text_.size() && IsSoftPunctuation(text_[at_])) ++at_;
        if (at_ == text_.size()) return EndLevel(Stage::SoftPunctuation, weight);
        {
          const char16_t folded = FoldCase(text_[at_++]);
          weight = BaseLetter(folded) == folded ? 1u : 2u + folded;
        }
        return true;
      case Stage::SoftPunctuation:
        if (at_ == text_.size()) return false;
        weight = IsSoftPunctuation(text_[at_++]) ? 2u : 1u;
        return true;
    }
    return false;
  }

 private:
  enum class Stage { NoLetterOrDigit, Letters, Accents, SoftPunctuation };
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

  bool EndLevel(Stage next, std::uint32_t& weight) {
    stage_ = next;
    at_ = skip_;
    weight = kEndOfLevel;
    return true;
  }

  bool NextLetter(std::uint32_t& weight) {
    if (digit_ < runEnd_) {
      weight = kDigits + (text_[digit_++] - u'0');
      return true;
    }
    while (at_ < text_.size()) {
      const char16_t unit = text_[at_];
      if (IsDigit(unit) && digits_ == DigitOrder::ByValue) {
        std::size_t end = at_;
        while (end < text_.size() && IsDigit(text_[end])) ++end;
        std::size_t significant = at_;
        while (significant < end && text_[significant] == u'0') ++significant;
        weight =
            kDigits + static_cast<std::uint32_t>(std::min<std::size_t>(end - significant, 0xFFFF));
        digit_ = significant;
        runEnd_ = end;
        at_ = end;
        return true;
      }
      ++at_;
      if (IsSoftPunctuation(unit)) continue;
      if (unit == u' ') {
        weight = kSpace;
      } else if (IsDigit(unit)) {
        weight = kDigits + (unit - u'0');
      } else if (IsLetterOrDigit(unit)) {
        weight = kLetters + BaseLetter(FoldCase(unit));
      } else {
        weight = kSymbols + unit;
      }
      return true;
    }
    return EndLevel(Stage::Accents, weight);
  }

  std::u16string_view text_;
  DigitOrder digits_;
  Stage stage_ = Stage::NoLetterOrDigit;
  std::uint32_t pending_ = kNone;
  std::size_t skip_;
  std::size_t at_;
  // The digits of a number still to give, by value: from digit_ to runEnd_.
  std::size_t digit_ = 0;
  std::size_t runEnd_ = 0;
};

}  // namespace

int CompareFiled(std::u16string_view a, std::u16string_view b, DigitOrder digits) {
  if (a.empty() || b.empty()) return static_cast<int>(a.empty()) - static_cast<int>(b.empty());
  // Keys are a function of the text: the same units file alike.
  if (a == b) return 0;
  const auto firstFiled = [](std::u16string_view text) {
    std::size_t first = 0;
    while (first < text.size() && !IsLetterOrDigit(text[first])) ++first;
    return first;
  };
  const std::size_t first = firstFiled(a);
  const std::size_t firstToo = firstFiled(b);
  // Units both share from their first letter or digit on give both the same weights at every
  // level (each unit's own), but for a number that runs on past them: its length comes first.
  std::size_t skip = 0;
  if (first == firstToo && first < a.size() && first < b.size()) {
    std::size_t end = first;
    while (end < a.size() && end < b.size() && a[end] == b[end]) ++end;
    if (digits == DigitOrder::ByValue) {
      while (end > first && IsDigit(a[end - 1])) --end;
    }
    skip = end - first;
  }
  FilingWeights x(a, first, skip, digits);
  FilingWeights y(b, firstToo, skip, digits);
  for (;;) {
    std::uint32_t p = 0, q = 0;
    const bool more = x.Next(p);
    const bool moreToo = y.Next(q);
    if (!more || !moreToo) return static_cast<int>(more) - static_cast<int>(moreToo);
    if (p != q) return p < q ? -1 : 1;
  }
}

}  // namespace halyard::itdb
