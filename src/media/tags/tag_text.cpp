/*
 * Turns the raw bytes of tag values into UTF-16 text of at most kTagTextUnits units, and reads
 * numbers out of such text. DecodeText picks a decoder by encoding, and each one stops at a zero
 * character or at the length limit. The UTF-8 and UTF-16 paths end in CutText, which replaces
 * unpaired surrogates and shortens the result. LeadingNumber, ParseNumberPair and ParseGaplessInfo
 * work on decoded text, so raw bytes go through DecodeText first, as the MP4 item reader does.
 */
#include "media/tags/tag_text.h"

#include <algorithm>
#include <limits>

#include "media/tags/tags.h"
#include "text/utf8.h"

namespace halyard::media {

namespace {

constexpr char16_t kByteOrderMark = 0xFEFF;

bool IsHighSurrogate(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}

// Each Latin-1 byte equals its code point, so no surrogate can arise and the result needs no
// CutText.
std::u16string Latin1(std::span<const std::byte> bytes) {
  std::u16string out;
  for (const std::byte b : bytes) {
    if (b == std::byte{0} || out.size() == kTagTextUnits) break;
    out.push_back(static_cast<char16_t>(b));
  }
  return out;
}

std::u16string Utf8(std::span<const std::byte> bytes) {
  const auto end = std::find(bytes.begin(), bytes.end(), std::byte{0});
  // Four bytes per unit are more than the longest text needs, whatever the sequences are.
  const std::size_t length =
      std::min<std::size_t>(static_cast<std::size_t>(end - bytes.begin()), 4 * kTagTextUnits);
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), length);
  std::u16string out = FromUtf8(text);
  if (!out.empty() && out.front() == kByteOrderMark) out.erase(0, 1);
  return CutText(out);
}

std::u16string Utf16(std::span<const std::byte> bytes, bool bigEndian) {
  std::u16string out;
  // Collects up to one unit more than the limit, so that CutText can tell a text that just fits
  // from one that runs over. An odd last byte is ignored.
  for (std::size_t i = 0; i + 1 < bytes.size() && out.size() <= kTagTextUnits; i += 2) {
    const auto first = static_cast<char16_t>(bytes[i]);
    const auto second = static_cast<char16_t>(bytes[i + 1]);
    const char16_t unit = bigEndian ? static_cast<char16_t>(first << 8 | second)
                                    : static_cast<char16_t>(second << 8 | first);
    if (unit == 0) break;
    // Some writers put a second mark after the first.
    if (unit == kByteOrderMark && out.empty()) continue;
    out.push_back(unit);
  }
  return CutText(out);
}

}  // namespace

std::u16string CutText(std::u16string_view text) {
  std::u16string out(text.substr(0, std::min(text.size(), kTagTextUnits + 1)));
  // A surrogate without its partner (tags hold such garbage) would be cut as if in a pair and
  // shows as nothing a host can draw.
  for (std::size_t i = 0; i < out.size(); ++i) {
    const bool high = IsHighSurrogate(out[i]);
    const bool low = out[i] >= 0xDC00 && out[i] <= 0xDFFF;
    // The partner is looked up in `text`, not `out`, because `out` may end between the two halves.
    if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      ++i;  // a pair; its low half may lie beyond `out`, which is cut below anyway
    } else if (high || low) {
      out[i] = u'\xFFFD';
    }
  }
  if (out.size() <= kTagTextUnits) return out;
  std::size_t length = kTagTextUnits;
  // Any high surrogate still here begins a pair, so one in the last kept place has just lost its
  // low half and goes too.
  if (IsHighSurrogate(out[length - 1])) --length;
  out.resize(length);
  return out;
}

std::u16string DecodeText(TextEncoding encoding, std::span<const std::byte> bytes) {
  switch (encoding) {
    case TextEncoding::Latin1:
      return Latin1(bytes);
    case TextEncoding::Utf8:
      return Utf8(bytes);
    case TextEncoding::Utf16Be:
      return Utf16(bytes, true);
    case TextEncoding::Utf16Bom:
      if (bytes.size() >= 2 && bytes[0] == std::byte{0xFE} && bytes[1] == std::byte{0xFF}) {
        return Utf16(bytes.subspan(2), true);
      }
      if (bytes.size() >= 2 && bytes[0] == std::byte{0xFF} && bytes[1] == std::byte{0xFE}) {
        return Utf16(bytes.subspan(2), false);
      }
      // Without a mark the bytes are taken as little-endian.
      return Utf16(bytes, false);
  }
  return {};
}

std::span<const std::byte> AfterTerminator(TextEncoding encoding,
                                           std::span<const std::byte> bytes) {
  if (encoding == TextEncoding::Utf16Bom || encoding == TextEncoding::Utf16Be) {
    // Steps by whole units: in 01 00 00 41 the two middle zeros belong to different characters and
    // end nothing.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
      if (bytes[i] == std::byte{0} && bytes[i + 1] == std::byte{0}) return bytes.subspan(i + 2);
    }
    return {};
  }
  const auto zero = std::find(bytes.begin(), bytes.end(), std::byte{0});
  if (zero == bytes.end()) return {};
  return bytes.subspan(static_cast<std::size_t>(zero - bytes.begin()) + 1);
}

// Skips leading spaces only and takes no sign: "2004-05-01" gives 2004, "-5" gives nothing.
std::optional<std::int32_t> LeadingNumber(std::u16string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == u' ') ++i;
  if (i == text.size() || text[i] < u'0' || text[i] > u'9') return std::nullopt;
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    // Capping at every digit keeps the next multiplication far inside 64 bits, however long the
    // digit run.
    value = std::min<std::int64_t>(value * 10 + (text[i] - u'0'),
                                   std::numeric_limits<std::int32_t>::max());
  }
  return static_cast<std::int32_t>(value);
}

// "3/12" gives 3 and 12, "3" leaves the count empty, and "/12" leaves the number empty.
NumberPair ParseNumberPair(std::u16string_view text) {
  NumberPair pair;
  const std::size_t slash = text.find(u'/');
  pair.number = LeadingNumber(text.substr(0, slash));
  if (slash != std::u16string_view::npos) pair.count = LeadingNumber(text.substr(slash + 1));
  return pair;
}

}  // namespace halyard::media

namespace halyard::media {

namespace {

int HexDigit(char16_t unit) {
  if (unit >= u'0' && unit <= u'9') return unit - u'0';
  if (unit >= u'a' && unit <= u'f') return unit - u'a' + 10;
  if (unit >= u'A' && unit <= u'F') return unit - u'A' + 10;
  return -1;
}

}  // namespace

// Needs three hexadecimal words separated by spaces; the first must be there but is dropped, and
// anything after the third is ignored. "0 840 1CA" gives a delay of 2112 and a padding of 458.
std::optional<GaplessInfo> ParseGaplessInfo(std::u16string_view text) {
  std::uint64_t words[3] = {};
  std::size_t count = 0;
  std::size_t i = 0;
  while (count < 3) {
    while (i < text.size() && text[i] == u' ') ++i;
    if (i == text.size() || HexDigit(text[i]) < 0) return std::nullopt;
    std::uint64_t value = 0;
    for (; i < text.size() && HexDigit(text[i]) >= 0; ++i) {
      value = std::min<std::uint64_t>(value * 16 + static_cast<std::uint64_t>(HexDigit(text[i])),
                                      0xFFFFFFFFu);
    }
    words[count++] = value;
  }
  return GaplessInfo{static_cast<std::uint32_t>(words[1]), static_cast<std::uint32_t>(words[2])};
}

}  // namespace halyard::media
