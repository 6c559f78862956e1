// Numbers stored most significant byte first, as ID3v2, MPEG frames and MP4 boxes store them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace halyard::media {

// The value of `bytes`, of which only the last 8 can count.
constexpr std::uint64_t BigEndian(std::span<const std::byte> bytes) {
  std::uint64_t value = 0;
  for (const std::byte b : bytes) value = value << 8 | static_cast<std::uint64_t>(b);
  return value;
}

// The 32 bits at `offset`; the caller has checked that `bytes` holds them.
constexpr std::uint32_t BigEndian32(std::span<const std::byte> bytes, std::size_t offset = 0) {
  return static_cast<std::uint32_t>(BigEndian(bytes.subspan(offset, 4)));
}

}  // namespace halyard::media
