// Little-endian integers stored into bytes: the one writer of the database records, the model's
// serialising, the shuffle's files and the tests' builders. A store that does not fit stores
// nothing and answers false, so that no caller can write past its buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace halyard {

// Stores the low `width` bytes of `value` at `offset`, lowest first.
inline bool PutLE(std::span<std::byte> bytes, std::size_t offset, std::uint64_t value,
                  std::size_t width) {
  if (offset > bytes.size() || bytes.size() - offset < width) return false;
  for (std::size_t i = 0; i < width; ++i) {
    bytes[offset + i] = static_cast<std::byte>((value >> (8 * i)) & 0xFF);
  }
  return true;
}

inline bool PutU16LE(std::span<std::byte> bytes, std::size_t offset, std::uint16_t value) {
  return PutLE(bytes, offset, value, 2);
}
inline bool PutU32LE(std::span<std::byte> bytes, std::size_t offset, std::uint32_t value) {
  return PutLE(bytes, offset, value, 4);
}
inline bool PutU64LE(std::span<std::byte> bytes, std::size_t offset, std::uint64_t value) {
  return PutLE(bytes, offset, value, 8);
}

}  // namespace halyard
