// The texts and numbers of tags: decoding the character sets tag writers use into UTF-16 cut to
// what a record field holds, and reading the numbers that tags keep as text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace halyard::media {

// The first `kTagTextUnits` units of `text`, one fewer when the cut would split a surrogate pair;
// a surrogate without its partner becomes U+FFFD.
[[nodiscard]] std::u16string CutText(std::u16string_view text);

// ID3v2 text encodings, by the byte that opens a text frame.
enum class TextEncoding : std::uint8_t { Latin1 = 0, Utf16Bom = 1, Utf16Be = 2, Utf8 = 3 };

// Decodes `bytes` up to the first terminator of `encoding` (one zero byte, or one aligned pair
// of them for UTF-16), cut as CutText does. UTF-16 with a byte-order mark takes the order from
// it; without one it is read little-endian, as the writers that leave it out mean it. A leading
// byte-order mark is dropped; malformed UTF-8 gives U+FFFD.
[[nodiscard]] std::u16string DecodeText(TextEncoding encoding, std::span<const std::byte> bytes);

// The bytes after the first terminated string of `encoding` in `bytes` (an ID3v2 description or
// a value before the next one); empty when there is no terminator.
[[nodiscard]] std::span<const std::byte> AfterTerminator(TextEncoding encoding,
                                                         std::span<const std::byte> bytes);

// The whole number that `text` starts with, after leading spaces; nothing without a digit.
// Values beyond the 32-bit range stay at its largest value.
[[nodiscard]] std::optional<std::int32_t> LeadingNumber(std::u16string_view text);

// "n/m", "n" or "/m" as track or disc numbers: each part that has a number.
struct NumberPair {
  std::optional<std::int32_t> number;
  std::optional<std::int32_t> count;
};
[[nodiscard]] NumberPair ParseNumberPair(std::u16string_view text);

}  // namespace halyard::media

namespace halyard::media {

// The encoder's delay and padding in samples from an iTunSMPB text: hexadecimal words, of which
// the second is the delay and the third the padding. Nothing when either is missing.
struct GaplessInfo {
  std::uint32_t delay = 0;
  std::uint32_t padding = 0;
};
[[nodiscard]] std::optional<GaplessInfo> ParseGaplessInfo(std::u16string_view text);

}  // namespace halyard::media
