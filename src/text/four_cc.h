// Four-character codes: the database's record tags, the media boxes, the codes of extensions.
// The same four characters make different integers depending on the order a reader takes their
// bytes in, so every code names its order.
#pragma once

#include <array>
#include <cstdint>

namespace halyard {

enum class ByteOrder : std::uint8_t {
  LittleEndian,  // first character in the lowest byte: "MP3 " is 0x2033504D
  BigEndian,     // first character in the highest byte: "MP3 " is 0x4D503320
};

// The integer a read in `order` makes of the four bytes `bytes`.
constexpr std::uint32_t PackFour(const std::array<char, 4>& bytes, ByteOrder order) {
  std::uint32_t code = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    const auto byte = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i]));
    code |= order == ByteOrder::LittleEndian ? byte << (8 * i) : byte << (8 * (3 - i));
  }
  return code;
}

// The code of a four-letter literal such as "mhbd" or "ftyp".
constexpr std::uint32_t FourCc(const char (&text)[5], ByteOrder order) {
  return PackFour({text[0], text[1], text[2], text[3]}, order);
}

// The code of an extension from its first four ANSI bytes: letters a to z upper-cased, a zero
// fourth byte made a space, so "mp3" gives "MP3 " and no extension at all "\0\0\0 ".
constexpr std::uint32_t ExtensionCode(std::array<char, 4> ansi, ByteOrder order) {
  for (char& c : ansi) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  if (ansi[3] == '\0') ansi[3] = ' ';
  return PackFour(ansi, order);
}

static_assert(FourCc("MP3 ", ByteOrder::LittleEndian) == 0x2033504Du);
static_assert(FourCc("MP3 ", ByteOrder::BigEndian) == 0x4D503320u);
static_assert(ExtensionCode({'m', 'p', '3', '\0'}, ByteOrder::BigEndian) == 0x4D503320u);

}  // namespace halyard
