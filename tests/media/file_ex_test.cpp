#include "media/file_ex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "media_test.h"
#include "support/fault_platform.h"
#include "support/installed_platform.h"

namespace halyard::test::media {
namespace {

using halyard::media::FileEx;
using platform::SeekOrigin;

// 40 bytes holding 1, 2, ..., 40, so that a zero-filled byte never looks like file content and
// every value tells the position it came from.
Bytes Counting() {
  Bytes bytes;
  for (int i = 1; i <= 40; ++i) bytes.push_back(std::byte(i));
  return bytes;
}

enum class Op { Read32, Read16, ReadByte, ReadBlock, Seek, SeekCurrent, SeekTo };

struct Step {
  Op op;
  std::int64_t argument;  // offset or position for seeks, byte count for ReadBlock
  std::uint32_t value;    // value read (ReadBlock: sum of the bytes), or 1/0 for a seek's result
  std::uint32_t count;    // bytes delivered
  std::uint32_t tell;     // position afterwards
};

// One walk over the file, each step with the value an unbuffered read at that position gives.
const Step kWalk[] = {
    {Op::Read32, 0, 0x01020304, 4, 4},
    {Op::Read16, 0, 0x0506, 2, 6},
    {Op::ReadByte, 0, 7, 1, 7},
    {Op::Seek, 14, 1, 0, 14},
    {Op::Read32, 0, 0x0F101112, 4, 18},  // straddles the end of a 17-byte buffer
    {Op::SeekCurrent, -17, 1, 0, 1},
    {Op::Read32, 0, 0x02030405, 4, 5},  // back before what a 17-byte buffer still holds
    {Op::SeekCurrent, -6, 0, 0, 5},     // before the start: refused, position kept
    {Op::Seek, -1, 0, 0, 5},
    {Op::SeekCurrent, 28, 1, 0, 33},
    {Op::Read32, 0, 0x22232425, 4, 37},
    {Op::Read32, 0, 0x26272800, 3, 40},  // cut by the end of the file: zero-filled
    {Op::Read32, 0, 0, 0, 40},
    {Op::ReadByte, 0, 0, 0, 40},
    {Op::Read16, 0, 0, 0, 40},
    {Op::Seek, 100, 1, 0, 100},  // past the end is allowed; reads there deliver nothing
    {Op::Read32, 0, 0, 0, 100},
    {Op::SeekCurrent, -61, 1, 0, 39},
    {Op::Read16, 0, 0x2800, 1, 40},
    {Op::SeekTo, 0x100000000, 0, 0, 40},  // beyond 32-bit positions: refused
    {Op::SeekTo, 0xFFFFFFFF, 1, 0, 0xFFFFFFFF},
    {Op::Read32, 0, 0, 0, 0xFFFFFFFF},
    {Op::SeekCurrent, 1, 0, 0, 0xFFFFFFFF},
    {Op::Seek, 3, 1, 0, 3},
    {Op::ReadBlock, 30,
     4 + 5 + 6 + 7 + 8 + 9 + 10 + 11 + 12 + 13 + 14 + 15 + 16 + 17 + 18 + 19 + 20 + 21 + 22 + 23 +
         24 + 25 + 26 + 27 + 28 + 29 + 30 + 31 + 32 + 33,
     30, 33},
    {Op::ReadBlock, 70, 34 + 35 + 36 + 37 + 38 + 39 + 40, 7, 40},
    {Op::Seek, 0, 1, 0, 0},
    {Op::ReadBlock, 40, 40 * 41 / 2, 40, 40},
};

class FileExWalk : public MediaTest, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(FileExWalk, ReadsAndSeeksGiveTheValuesOfUnbufferedReads) {
  const auto path = Put(u"counting.bin", Counting());
  FileEx file(GetParam());
  ASSERT_TRUE(file.Open(path.c_str()));
  EXPECT_EQ(file.Size(), 40u);
  int row = 0;
  for (const Step& step : kWalk) {
    ++row;
    std::uint32_t value = 0xDEADBEEF;
    std::uint32_t count = 0;
    switch (step.op) {
      case Op::Read32: {
        const std::uint32_t before = file.Tell();
        value = file.U32BE().value_or(0);
        count = file.Tell() - before;
        break;
      }
      case Op::Read16: {
        const std::uint32_t before = file.Tell();
        value = file.U16BE().value_or(0);
        count = file.Tell() - before;
        break;
      }
      case Op::ReadByte: {
        const std::uint32_t before = file.Tell();
        value = file.U8().value_or(0);
        count = file.Tell() - before;
        break;
      }
      case Op::ReadBlock: {
        Bytes block(static_cast<std::size_t>(step.argument), std::byte{0xEE});
        count = file.Read(block);
        value = 0;
        for (std::size_t i = 0; i < block.size(); ++i) {
          value += static_cast<std::uint32_t>(block[i]);
          if (i >= count) {
            EXPECT_EQ(block[i], std::byte{0}) << "row " << row << " byte " << i;
          }
        }
        break;
      }
      case Op::Seek:
        value = file.Seek(static_cast<std::int32_t>(step.argument), SeekOrigin::Begin);
        break;
      case Op::SeekCurrent:
        value = file.Seek(static_cast<std::int32_t>(step.argument), SeekOrigin::Current);
        break;
      case Op::SeekTo:
        value = file.SeekTo(static_cast<std::uint64_t>(step.argument));
        break;
    }
    EXPECT_EQ(value, step.value) << "row " << row;
    EXPECT_EQ(count, step.count) << "row " << row;
    EXPECT_EQ(file.Tell(), step.tell) << "row " << row;
  }
}

INSTANTIATE_TEST_SUITE_P(ReadAhead, FileExWalk,
                         ::testing::Values(1u, 3u, 17u, FileEx::kDefaultReadAhead));

TEST_F(MediaTest, FileExWithoutAFileReadsZeroAndDoesNotMove) {
  FileEx file;
  EXPECT_EQ(file.U32BE(), std::nullopt);
  EXPECT_EQ(file.U16BE(), std::nullopt);
  EXPECT_EQ(file.U8(), std::nullopt);
  EXPECT_FALSE(file.Seek(4, SeekOrigin::Begin));
  EXPECT_EQ(file.Tell(), 0u);
  EXPECT_EQ(file.Size(), 0xFFFFFFFFu);
  EXPECT_FALSE(file.Open((root + u"missing.bin").c_str()));
}

TEST_F(MediaTest, FileExReopenStartsAtTheBeginningOfTheNewFile) {
  const auto first = Put(u"a.bin", U32(0x11223344));
  const auto second = Put(u"b.bin", U32(0x55667788));
  FileEx file;
  ASSERT_TRUE(file.Open(first.c_str()));
  EXPECT_EQ(file.U16BE(), 0x1122u);
  ASSERT_TRUE(file.Open(second.c_str()));
  EXPECT_EQ(file.Tell(), 0u);
  EXPECT_EQ(file.U32BE(), 0x55667788u) << "nothing of the first file's buffer is served";
  EXPECT_EQ(file.Tell(), 4u);
}

// The point of the buffer: a walk that reads a header every kilobyte through a 4 MiB file costs
// a few large platform reads and no seeks, not a seek and a read per header. Fills that follow
// each other grow from kFirstFill to kDefaultReadAhead.
TEST_F(MediaTest, FileExForwardWalkCostsFewReadsAndNoSeeks) {
  Bytes bytes(4 << 20);
  for (std::size_t i = 0; i < bytes.size(); i += 1000) bytes[i] = std::byte{0x5A};
  const auto path = Put(u"walk.bin", bytes);
  platform::FaultPlatform counter(platform::Native());
  int headers = 0;
  int wrong = 0;
  {
    const test::InstalledPlatform installed(counter);
    FileEx file;
    if (file.Open(path.c_str())) {
      while (const auto value = file.U8()) {
        ++headers;
        if (*value != 0x5A) ++wrong;
        (void)file.Seek(999, SeekOrigin::Current);
      }
    }
  }
  EXPECT_EQ(headers, 4195);
  EXPECT_EQ(wrong, 0);
  // 16, 32 and 64 KiB, then 128 KiB reads up to 4 MiB, and the read that finds the end.
  EXPECT_LE(counter.Calls(platform::Operation::ReadFile), 3 + 32 + 1);
  EXPECT_LE(counter.Calls(platform::Operation::SetFilePointer), 1);
}

// A read as large as a fill goes straight to the platform, in one request.
TEST_F(MediaTest, FileExLargeReadBypassesTheBuffer) {
  Bytes bytes(40000);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = std::byte(i * 7 + i / 256);
  const auto path = Put(u"large.bin", bytes);
  platform::FaultPlatform counter(platform::Native());
  Bytes head(5);
  Bytes block(FileEx::kFirstFill + 100);
  std::uint32_t count = 0;
  std::uint32_t tell = 0;
  {
    const test::InstalledPlatform installed(counter);
    FileEx file(17);
    if (file.Open(path.c_str())) {
      (void)file.Read(head);
      count = file.Read(block);
      tell = file.Tell();
    }
  }
  EXPECT_TRUE(std::equal(head.begin(), head.end(), bytes.begin()));
  EXPECT_EQ(count, block.size());
  EXPECT_EQ(tell, 5 + block.size());
  EXPECT_TRUE(std::equal(block.begin(), block.end(), bytes.begin() + 5));
  EXPECT_EQ(counter.Calls(platform::Operation::ReadFile), 2) << "one fill, then one direct read";
}

TEST_F(MediaTest, FileExFailedPlatformReadDeliversNothingAndTheNextReadRecovers) {
  const auto path = Put(u"counting.bin", Counting());
  platform::FaultPlatform faults(platform::Native());
  faults.Inject({platform::Operation::ReadFile, 2});
  std::optional<std::uint32_t> first;
  std::optional<std::uint32_t> failed = 0xDEADBEEF;
  std::optional<std::uint32_t> again;
  std::uint32_t tellFailed = 0;
  {
    const test::InstalledPlatform installed(faults);
    FileEx file(8);
    if (file.Open(path.c_str())) {
      first = file.U32BE();
      (void)file.Seek(30, SeekOrigin::Begin);
      failed = file.U32BE();
      tellFailed = file.Tell();
      again = file.U32BE();
    }
  }
  EXPECT_EQ(first, 0x01020304u);
  EXPECT_EQ(failed, std::nullopt) << "nothing delivered";
  EXPECT_EQ(tellFailed, 30u);
  EXPECT_EQ(again, 0x1F202122u);
}

}  // namespace
}  // namespace halyard::test::media
