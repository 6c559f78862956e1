#include <gtest/gtest.h>

#include <array>

#include "itdb/byte_view.h"
#include "itdb/layout.h"
#include "itdb/records.h"

namespace halyard::itdb {
namespace {

template <std::size_t N>
std::array<std::byte, N> Bytes(const unsigned char (&values)[N]) {
  std::array<std::byte, N> bytes;
  for (std::size_t i = 0; i < N; ++i) bytes[i] = static_cast<std::byte>(values[i]);
  return bytes;
}

TEST(ByteViewTest, ReadsLittleEndianAndNothingPastTheEnd) {
  const auto bytes = Bytes({0x6D, 0x68, 0x69, 0x74, 0x01, 0x02, 0x03});
  const ByteView view(bytes);
  EXPECT_EQ(view.U32LE(0), FourCc("mhit", ByteOrder::LittleEndian));
  EXPECT_EQ(*view.U32LE(0), 0x7469686Du);
  EXPECT_EQ(view.U16LE(5), 0x0302u);
  EXPECT_EQ(view.I32LE(3), 0x03020174);
  EXPECT_FALSE(view.U32LE(4)) << "one byte short";
  EXPECT_FALSE(view.U16LE(6));
  EXPECT_FALSE(view.U32LE(SIZE_MAX - 1)) << "offset + 4 wraps";
  EXPECT_TRUE(view.Contains(7, 0));
  EXPECT_FALSE(view.Contains(8, 0));
  EXPECT_FALSE(view.Contains(1, SIZE_MAX));
}

TEST(ByteViewTest, SubViewIsCutAndKnowsItsPlaceInTheImage) {
  const auto bytes = Bytes({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  const ByteView image(bytes);
  const auto sub = image.Sub(2, 6);
  ASSERT_TRUE(sub);
  EXPECT_EQ(sub->origin(), 2u);
  const auto inner = sub->Sub(1, 4);
  ASSERT_TRUE(inner);
  EXPECT_EQ(inner->origin(), 3u);
  EXPECT_EQ(inner->U32LE(0), 0x06050403u);
  EXPECT_FALSE(inner->U32LE(1)) << "the byte after the cut belongs to the parent";
  EXPECT_FALSE(sub->Sub(1, 6)) << "a child longer than its parent";
  EXPECT_FALSE(image.Sub(11, 0));
}

// A parent of 40 bytes holding a record "mhit" at offset 4 with header 16 and total 24.
std::array<std::byte, 40> Parent() {
  std::array<std::byte, 40> bytes{};
  const unsigned char record[] = {'m', 'h', 'i', 't', 16, 0, 0, 0, 24, 0, 0, 0, 7, 0, 0, 0};
  for (std::size_t i = 0; i < sizeof record; ++i) bytes[4 + i] = static_cast<std::byte>(record[i]);
  return bytes;
}

TEST(RecordsTest, RecordIsCutToItsTotalLength) {
  const auto bytes = Parent();
  const auto record = ReadRecord(ByteView(bytes), 4, FourCc("mhit", ByteOrder::LittleEndian), 16);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->start(), 4u);
  EXPECT_EQ(record->end(), 28u);
  EXPECT_EQ(record->childStart(), 20u);
  EXPECT_EQ(record->bytes.size(), 24u);
}

TEST(RecordsTest, RecordIsRefusedUnlessTagHeaderAndLengthHold) {
  struct Case {
    const char* what;
    std::size_t offset;
    unsigned char value;
    std::uint32_t minHeader;
  };
  const Case cases[] = {
      {"other tag", 7, 'X', 16},
      {"header shorter than needed", 8, 15, 16},
      {"header below the common fields", 8, 8, 0},
      {"header longer than the record", 8, 25, 16},
      {"record longer than its parent", 12, 37, 16},
      {"length past 4 GiB", 15, 0xFF, 16},
  };
  for (const auto& c : cases) {
    auto bytes = Parent();
    bytes[c.offset] = static_cast<std::byte>(c.value);
    EXPECT_FALSE(
        ReadRecord(ByteView(bytes), 4, FourCc("mhit", ByteOrder::LittleEndian), c.minHeader))
        << c.what;
  }
  const auto bytes = Parent();
  EXPECT_TRUE(ReadRecord(ByteView(bytes), 4, FourCc("mhit", ByteOrder::LittleEndian), 16));
  EXPECT_FALSE(ReadRecord(ByteView(bytes).Sub(0, 27).value(), 4,
                          FourCc("mhit", ByteOrder::LittleEndian), 16))
      << "parent one byte too short";
  EXPECT_FALSE(ReadRecord(ByteView(bytes), 30, FourCc("mhit", ByteOrder::LittleEndian), 16))
      << "header past the end";
}

TEST(RecordsTest, ListHeaderNeedsItsTagAHeaderInsideAndACountOfZeroOrMore) {
  std::array<std::byte, 16> bytes{};
  const unsigned char header[] = {'m', 'h', 'l', 't', 12, 0, 0, 0, 3, 0, 0, 0};
  for (std::size_t i = 0; i < sizeof header; ++i) bytes[i] = static_cast<std::byte>(header[i]);
  const auto list = ReadListHeader(ByteView(bytes), 0, mhlt::kTag);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->count, 3);
  EXPECT_EQ(list->end(), 12u);
  EXPECT_FALSE(ReadListHeader(ByteView(bytes), 0, mhlp::kTag));
  bytes[4] = std::byte{17};
  EXPECT_FALSE(ReadListHeader(ByteView(bytes), 0, mhlt::kTag)) << "header past the parent";
  bytes[4] = std::byte{12};
  bytes[11] = std::byte{0x80};
  EXPECT_FALSE(ReadListHeader(ByteView(bytes), 0, mhlt::kTag)) << "negative count";
}

TEST(RecordsTest, CursorStepsThroughSiblingsAndStopsAtTheFirstBadOne) {
  // Two string records of 16 and 20 bytes, then a record with another tag.
  std::array<std::byte, 48> bytes{};
  const auto put = [&](std::size_t at, const char* tag, unsigned char total) {
    for (int i = 0; i < 4; ++i)
      bytes[at + static_cast<std::size_t>(i)] = static_cast<std::byte>(tag[i]);
    bytes[at + 4] = std::byte{24};
    bytes[at + 8] = static_cast<std::byte>(total);
  };
  put(0, "mhod", 16);
  put(16, "mhod", 20);
  put(36, "mhip", 12);
  ChildCursor cursor(ByteView(bytes), 0);
  EXPECT_TRUE(cursor.NextString()) << "a string record's header length is not relied on";
  EXPECT_TRUE(cursor.NextString());
  EXPECT_EQ(cursor.position(), 36u);
  EXPECT_FALSE(cursor.NextString());
  EXPECT_EQ(cursor.position(), 36u) << "a failed step does not move";
  bytes[8] = std::byte{15};
  EXPECT_FALSE(ChildCursor(ByteView(bytes), 0).NextString()) << "shorter than its common fields";
}

}  // namespace
}  // namespace halyard::itdb
