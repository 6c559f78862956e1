// The device's own record files, built byte for byte for tests: Play Counts and the On-The-Go
// lists (the builder keeps its own offsets, apart from the library's).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace halyard::test {

// One Play Counts entry's seven fields in file order: plays, last played, bookmark (ms), rating,
// an unknown field, skips, last skipped. An entry of n bytes holds the first n / 4.
using PlayCountFields = std::array<std::uint32_t, 7>;

inline void AppendU32(std::vector<std::byte>& bytes, std::uint32_t value, bool bigEndian = false) {
  for (int i = 0; i < 4; ++i) {
    const int shift = bigEndian ? 8 * (3 - i) : 8 * i;
    bytes.push_back(static_cast<std::byte>((value >> shift) & 0xFF));
  }
}

// A Play Counts file of `entryLength`-byte entries: a 96-byte header, then the entries.
inline std::vector<std::byte> PlayCountsFile(std::uint32_t entryLength,
                                             const std::vector<PlayCountFields>& entries,
                                             bool bigEndian = false) {
  std::vector<std::byte> bytes;
  for (const char c : bigEndian ? "pdhm" : "mhdp") {
    if (c != 0) bytes.push_back(static_cast<std::byte>(c));
  }
  AppendU32(bytes, 0x60, bigEndian);
  AppendU32(bytes, entryLength, bigEndian);
  AppendU32(bytes, static_cast<std::uint32_t>(entries.size()), bigEndian);
  bytes.resize(0x60, std::byte{0});
  for (const PlayCountFields& entry : entries) {
    for (std::uint32_t i = 0; i < entryLength / 4; ++i) {
      AppendU32(bytes, i < entry.size() ? entry[i] : 0, bigEndian);
    }
  }
  return bytes;
}

// An On-The-Go file: a 20-byte header stating `entryLength` (0 as some firmware wrote it), then
// one entry per position, the position first.
inline std::vector<std::byte> OnTheGoFile(const std::vector<std::uint32_t>& positions,
                                          std::uint32_t entryLength = 4) {
  std::vector<std::byte> bytes;
  for (const char c : {'m', 'h', 'p', 'o'}) bytes.push_back(static_cast<std::byte>(c));
  AppendU32(bytes, 0x14);
  AppendU32(bytes, entryLength);
  AppendU32(bytes, static_cast<std::uint32_t>(positions.size()));
  AppendU32(bytes, 0x1234);  // non-zero on some devices
  const std::uint32_t stride = entryLength == 0 ? 4 : entryLength;
  for (const std::uint32_t position : positions) {
    AppendU32(bytes, position);
    bytes.resize(bytes.size() + stride - 4, std::byte{0});
  }
  return bytes;
}

}  // namespace halyard::test
