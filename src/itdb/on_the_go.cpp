/*
 * Decodes a saved list of track positions in one pass: the four header fields are read and
 * checked, then one position is taken from the start of each entry. A failed check gives no list
 * rather than a partial one.
 */
#include "itdb/on_the_go.h"

#include "itdb/byte_view.h"
#include "text/four_cc.h"

namespace halyard::itdb {
namespace {

constexpr std::uint32_t kTag = FourCc("mhpo", ByteOrder::LittleEndian);
constexpr std::uint32_t kMinHeader = 16;  // through the entry count
constexpr std::uint32_t kPositionSize = 4;

}  // namespace

std::optional<std::vector<std::uint32_t>> ReadOnTheGo(std::span<const std::byte> file) {
  const ByteView view(file);
  const auto tag = view.U32LE(0);
  const auto headerLength = view.U32LE(4);
  auto entryLength = view.U32LE(8);
  const auto count = view.U32LE(12);
  if (!tag || *tag != kTag || !headerLength || !entryLength || !count) return std::nullopt;
  // Replaced before the minimum test below, which would refuse a zero.
  if (*entryLength == 0) entryLength = kPositionSize;
  if (*headerLength < kMinHeader || *entryLength < kPositionSize || *headerLength > file.size()) {
    return std::nullopt;
  }
  const std::uint64_t length = *entryLength;
  // The header was checked against the file size, so the subtraction cannot wrap. Three 4-byte
  // entries after a 16-byte header need 28 bytes.
  if (std::uint64_t{*count} * length > file.size() - *headerLength) return std::nullopt;

  std::vector<std::uint32_t> positions;
  positions.reserve(*count);
  for (std::uint64_t i = 0; i < *count; ++i) {
    const auto position = view.U32LE(static_cast<std::size_t>(*headerLength + i * length));
    if (!position) return std::nullopt;
    positions.push_back(*position);
  }
  return positions;
}

}  // namespace halyard::itdb
