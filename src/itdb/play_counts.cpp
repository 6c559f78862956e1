/*
 * Decodes per-track play statistics whose byte order and entry length vary between files. The tag
 * settles the byte order, a second Reader then reads every later integer in it, and the entry
 * length decides which of the later fields exist. All bounds are checked before the loop, because
 * Reader checks none itself.
 */
#include "itdb/play_counts.h"

#include "text/four_cc.h"

namespace halyard::itdb {
namespace {

constexpr std::size_t kMinFileSize = 0x60;
constexpr std::uint32_t kMinHeader = 16;  // through the entry count
// Covers plays, last played and bookmark, which the loop reads without asking `has`.
constexpr std::uint32_t kMinEntry = 12;

namespace at {
constexpr std::size_t kHeaderLength = 4;
constexpr std::size_t kEntryLength = 8;
constexpr std::size_t kEntryCount = 12;
// In an entry.
constexpr std::size_t kPlays = 0;
constexpr std::size_t kLastPlayed = 4;
constexpr std::size_t kBookmark = 8;
constexpr std::size_t kRating = 12;
constexpr std::size_t kSkips = 20;
constexpr std::size_t kLastSkipped = 24;
}  // namespace at

class Reader {
 public:
  Reader(std::span<const std::byte> bytes, ByteOrder order) : bytes_(bytes), order_(order) {}

  // The caller has checked that the four bytes lie inside.
  [[nodiscard]] std::uint32_t U32(std::size_t offset) const {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      const auto byte = static_cast<std::uint32_t>(bytes_[offset + i]);
      // The bytes 01 02 00 00 give 0x00000201 in little-endian order and 0x01020000 in big-endian.
      value |= order_ == ByteOrder::LittleEndian ? byte << (8 * i) : byte << (8 * (3 - i));
    }
    return value;
  }

 private:
  std::span<const std::byte> bytes_;
  ByteOrder order_;
};

}  // namespace

std::optional<std::vector<PlayCountEntry>> ReadPlayCounts(std::span<const std::byte> file) {
  if (file.size() < kMinFileSize) return std::nullopt;
  const Reader little(file, ByteOrder::LittleEndian);
  // Read as little-endian whatever the file uses, as the order is not known until the tag has been
  // compared.
  const std::uint32_t tag = little.U32(0);
  ByteOrder order = ByteOrder::LittleEndian;
  if (tag == FourCc("mhdp", ByteOrder::BigEndian)) {
    order = ByteOrder::BigEndian;
  } else if (tag != FourCc("mhdp", ByteOrder::LittleEndian)) {
    return std::nullopt;
  }
  const Reader read(file, order);
  const std::uint64_t headerLength = read.U32(at::kHeaderLength);
  const std::uint64_t entryLength = read.U32(at::kEntryLength);
  const std::uint64_t count = read.U32(at::kEntryCount);
  if (headerLength < kMinHeader || entryLength < kMinEntry || headerLength > file.size()) {
    return std::nullopt;
  }
  // 32-bit count times 32-bit length: no overflow in 64 bits.
  if (count * entryLength > file.size() - headerLength) return std::nullopt;

  // True when the whole four-byte field lies in an entry. A 20-byte entry has the rating (12 + 4 =
  // 16) but not the skips (20 + 4 = 24).
  const auto has = [&](std::size_t field) { return field + 4 <= entryLength; };
  std::vector<PlayCountEntry> entries;
  entries.reserve(static_cast<std::size_t>(count));
  for (std::uint64_t i = 0; i < count; ++i) {
    // Steps by the file's own entry length, so bytes past the known fields are passed over.
    const auto base = static_cast<std::size_t>(headerLength + i * entryLength);
    PlayCountEntry entry;
    entry.plays = read.U32(base + at::kPlays);
    entry.lastPlayed = read.U32(base + at::kLastPlayed);
    entry.bookmarkMs = read.U32(base + at::kBookmark);
    // Left empty when the entry is too short, which keeps "no rating stored" apart from a stored
    // 0.
    if (has(at::kRating)) entry.rating = read.U32(base + at::kRating);
    if (has(at::kSkips)) entry.skips = read.U32(base + at::kSkips);
    if (has(at::kLastSkipped)) entry.lastSkipped = read.U32(base + at::kLastSkipped);
    entries.push_back(entry);
  }
  return entries;
}

}  // namespace halyard::itdb
