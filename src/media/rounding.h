// The one rounding rule of every figure the parsers report.
#pragma once

#include <cstdint>

namespace halyard::media {

// Adds 0.5, truncates toward zero to a 64-bit integer and keeps its low 32 bits, so that figures
// beyond 2^32 wrap as 32-bit fields do. A sum that no 64-bit integer holds (NaN, an infinity, a
// magnitude of 2^63 or more) gives 0: the low half of the 0x8000000000000000 that the x86
// conversion instruction yields for it. A plain cast would be undefined there.
constexpr std::uint32_t RoundToLow32(double value) {
  constexpr double kLimit = 9223372036854775808.0;  // 2^63
  const double sum = value + 0.5;
  if (!(sum >= -kLimit && sum < kLimit)) return 0;
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(sum)));
}

}  // namespace halyard::media
