// Copying a text into a fixed field of a host's record: cut to fit with its terminator, and never
// between the two halves of a surrogate pair.
#pragma once

#include <cstddef>
#include <string_view>

namespace halyard {

// Copies `text` into `field` (zero-terminated, the rest of the field zeroed).
template <typename Unit, std::size_t N>
void CopyCut(Unit (&field)[N], std::u16string_view text) {
  static_assert(N >= 1 && sizeof(Unit) == sizeof(char16_t));
  std::size_t length = text.size() < N - 1 ? text.size() : N - 1;
  if (length < text.size() && length > 0 && text[length - 1] >= 0xD800 &&
      text[length - 1] <= 0xDBFF) {
    --length;  // the high half would lose its low half
  }
  for (std::size_t i = 0; i < N; ++i) field[i] = i < length ? static_cast<Unit>(text[i]) : Unit{0};
}

// The same for ASCII text, such as the values a device states about itself.
template <typename Unit, std::size_t N>
void CopyCutAscii(Unit (&field)[N], std::string_view text) {
  static_assert(N >= 1);
  const std::size_t length = text.size() < N - 1 ? text.size() : N - 1;
  for (std::size_t i = 0; i < N; ++i) {
    field[i] = i < length ? static_cast<Unit>(static_cast<unsigned char>(text[i])) : Unit{0};
  }
}

}  // namespace halyard
