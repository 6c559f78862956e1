// The shuffle's iTunesStats: the real files, both forms' fields, entries stepped over by their
// own length, and the empty or short files the device leaves.
#include "shuffle/itunes_stats.h"

#include <gtest/gtest.h>

#include "support/test_data.h"

namespace halyard::shuffle {
namespace {

using Bytes = std::vector<std::byte>;

void Put(Bytes& file, std::size_t at, std::uint32_t value, std::size_t width) {
  if (file.size() < at + width) file.resize(at + width);
  for (std::size_t i = 0; i < width; ++i) file[at + i] = static_cast<std::byte>(value >> (8 * i));
}

TEST(ItunesStats, RealFilesRead) {
  const std::string stats = test::RealWorldPath("shuffle/ipodshuffle-iTunesStats");
  if (stats.empty()) GTEST_SKIP() << "no realworld folder";
  const auto entries = ReadItunesStats(test::FileBytes(stats), SdFormat::Second);
  ASSERT_TRUE(entries.has_value());
  EXPECT_EQ(entries->size(), 13u);  // one for each track of the iTunesSD beside it
  const auto empty = ReadItunesStats(
      test::FileBytes(test::RealWorldPath("shuffle/shuffle4-iTunesStats")), SdFormat::Second);
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->empty());
}

TEST(ItunesStats, SecondFormStepsByEachEntrysLength) {
  Bytes file;
  Put(file, 0, 2, 4);
  std::size_t at = 8;
  for (const std::uint32_t length : {40u, 32u}) {  // a longer entry, then the usual one
    Put(file, at, length, 4);
    Put(file, at + 4, 1000 + length, 4);  // bookmark
    Put(file, at + 8, length / 8, 4);     // plays
    Put(file, at + 12, 0xC0000000u + length, 4);
    Put(file, at + 16, 1, 4);  // skips
    Put(file, at + 20, 0xC1000000u, 4);
    at += length;
    file.resize(at);
  }
  const auto entries = ReadItunesStats(file, SdFormat::Second);
  ASSERT_TRUE(entries.has_value());
  ASSERT_EQ(entries->size(), 2u);
  EXPECT_EQ((*entries)[0], (StatsEntry{1040, 5, 0xC0000028u, 1, 0xC1000000u}));
  EXPECT_EQ((*entries)[1], (StatsEntry{1032, 4, 0xC0000020u, 1, 0xC1000000u}));
  Bytes cut = file;
  cut.pop_back();
  EXPECT_FALSE(ReadItunesStats(cut, SdFormat::Second).has_value());
  Bytes shortEntry = file;
  Put(shortEntry, 8, 20, 4);  // too short for the skips
  EXPECT_FALSE(ReadItunesStats(shortEntry, SdFormat::Second).has_value());
  Bytes zeroLength = file;
  Put(zeroLength, 8, 0, 4);
  EXPECT_FALSE(ReadItunesStats(zeroLength, SdFormat::Second).has_value());
}

TEST(ItunesStats, FirstFormIs24BitLittleEndian) {
  Bytes file;
  Put(file, 0, 1, 3);
  Put(file, 6, 18, 3);
  Put(file, 9, 0x123456, 3);  // bookmark
  Put(file, 18, 7, 3);        // plays
  Put(file, 21, 2, 3);        // skips
  const auto entries = ReadItunesStats(file, SdFormat::First);
  ASSERT_TRUE(entries.has_value());
  ASSERT_EQ(entries->size(), 1u);
  EXPECT_EQ((*entries)[0], (StatsEntry{0x123456, 7, 0, 2, 0}));
}

TEST(ItunesStats, EmptyOrShortFilesHoldNoEntries) {
  for (const SdFormat format : {SdFormat::First, SdFormat::Second}) {
    for (const std::size_t size : {0u, 3u, 5u}) {
      const auto entries = ReadItunesStats(Bytes(size), format);
      ASSERT_TRUE(entries.has_value()) << size;
      EXPECT_TRUE(entries->empty());
    }
  }
  Bytes claims(8);
  Put(claims, 0, 100, 4);  // a count with no entries behind it
  EXPECT_FALSE(ReadItunesStats(claims, SdFormat::Second).has_value());
}

}  // namespace
}  // namespace halyard::shuffle
