// The little-endian writer: lowest byte first, and nothing stored where the field would not fit
// (the callers trust it to keep every store inside their buffers).
#include "text/little_endian.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace halyard {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Stored(std::size_t size, std::size_t offset, std::uint64_t value, std::size_t width,
             bool& fitted) {
  std::vector<std::byte> bytes(size, std::byte{0xEE});
  fitted = PutLE(bytes, offset, value, width);
  Bytes out;
  for (const std::byte b : bytes) out.push_back(static_cast<std::uint8_t>(b));
  return out;
}

TEST(LittleEndian, StoresLowestFirstOnlyWhereTheFieldFits) {
  constexpr std::size_t kHuge = ~std::size_t{0};
  struct Case {
    const char* name;
    std::size_t size, offset;
    std::uint64_t value;
    std::size_t width;
    bool fits;
    Bytes after;
  } cases[] = {
      {"16-bit", 4, 1, 0xA1B2, 2, true, {0xEE, 0xB2, 0xA1, 0xEE}},
      {"32-bit at the end", 6, 2, 0x11223344, 4, true, {0xEE, 0xEE, 0x44, 0x33, 0x22, 0x11}},
      {"64-bit", 8, 0, 0x0102030405060708, 8, true, {8, 7, 6, 5, 4, 3, 2, 1}},
      {"only the low bytes of a wider value", 2, 0, 0xFFFF1234, 2, true, {0x34, 0x12}},
      {"one byte short", 5, 2, 0x11223344, 4, false, {0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
      {"offset at the end", 4, 4, 1, 2, false, {0xEE, 0xEE, 0xEE, 0xEE}},
      {"offset past the end", 4, 9, 1, 2, false, {0xEE, 0xEE, 0xEE, 0xEE}},
      {"offset that would wrap", 4, kHuge - 1, 1, 4, false, {0xEE, 0xEE, 0xEE, 0xEE}},
      {"empty buffer", 0, 0, 1, 4, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bool fitted = false;
    EXPECT_EQ(Stored(c.size, c.offset, c.value, c.width, fitted), c.after);
    EXPECT_EQ(fitted, c.fits);
  }
}

TEST(LittleEndian, FixedWidthsStoreTheirOwnWidth) {
  std::array<std::byte, 8> bytes{};
  EXPECT_TRUE(PutU16LE(bytes, 0, 0x0102));
  EXPECT_TRUE(PutU32LE(bytes, 2, 0x03040506));
  EXPECT_FALSE(PutU64LE(bytes, 1, 0));  // 8 bytes from 1 leave the buffer: nothing changes
  EXPECT_TRUE(PutU16LE(bytes, 6, 0x0708));
  const std::array<std::byte, 8> expected{std::byte{2}, std::byte{1}, std::byte{6}, std::byte{5},
                                          std::byte{4}, std::byte{3}, std::byte{8}, std::byte{7}};
  EXPECT_EQ(bytes, expected);
  EXPECT_TRUE(PutU64LE(bytes, 0, 0x1122334455667788));
  EXPECT_EQ(bytes[0], std::byte{0x88});
  EXPECT_EQ(bytes[7], std::byte{0x11});
}

}  // namespace
}  // namespace halyard
