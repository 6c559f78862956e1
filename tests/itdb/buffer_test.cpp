#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "itdb/buffer.h"

namespace halyard::itdb {
namespace {

Buffer Filled(std::size_t size, std::byte value) {
  Buffer buffer = Buffer::Zeroed(size);
  for (std::byte& byte : buffer.bytes()) byte = value;
  return buffer;
}

void ExpectEmpty(const Buffer& buffer) {
  EXPECT_TRUE(buffer.empty());
  EXPECT_EQ(buffer.size(), 0u);
  EXPECT_EQ(buffer.data(), nullptr);
  EXPECT_TRUE(buffer.bytes().empty());
}

// A buffer moved from, by construction or by assignment (onto an empty buffer or one holding
// bytes of its own), is left empty, and the bytes are all in the buffer moved to.
TEST(BufferTest, MovedFromIsEmptyAndTheBytesMoveWhole) {
  enum class Move { Construct, AssignToEmpty, AssignToFilled };
  for (const Move how : {Move::Construct, Move::AssignToEmpty, Move::AssignToFilled}) {
    SCOPED_TRACE(static_cast<int>(how));
    Buffer source = Filled(24, std::byte{0x5A});
    const std::byte* bytes = source.data();
    ASSERT_NE(bytes, nullptr);
    Buffer target = how == Move::AssignToFilled ? Filled(7, std::byte{1}) : Buffer();
    std::optional<Buffer> constructed;
    if (how == Move::Construct) {
      constructed.emplace(std::move(source));
    } else {
      target = std::move(source);
    }
    const Buffer& moved = constructed ? *constructed : target;
    ExpectEmpty(source);  // NOLINT(bugprone-use-after-move): what a move leaves is the point
    EXPECT_EQ(moved.data(), bytes);
    ASSERT_EQ(moved.size(), 24u);
    for (const std::byte byte : moved.bytes()) EXPECT_EQ(byte, std::byte{0x5A});
  }
}

}  // namespace
}  // namespace halyard::itdb
