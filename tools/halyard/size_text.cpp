#include "size_text.h"

#include <array>
#include <cinttypes>
#include <cstdio>

namespace halyard::tool {
namespace {

std::uint64_t Divided(std::uint64_t value, std::uint64_t by, Rounding rounding) {
  return value / by + (rounding == Rounding::kUp && value % by != 0 ? 1 : 0);
}

}  // namespace

std::string SizeText(std::uint64_t bytes, Rounding rounding) {
  if (bytes < 1024) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
  static constexpr std::array<const char*, 5> kUnits = {"KiB", "MiB", "GiB", "TiB", "PiB"};
  std::size_t unit = 0;
  std::uint64_t size = 1024;
  // Up to the unit where the whole figure shown stays below 1024 (1023.6 KiB rounded up is
  // "1.0 MiB", not "1024 KiB").
  while (unit + 1 < kUnits.size() && Divided(bytes, size, rounding) >= 1024) {
    ++unit;
    size *= 1024;
  }
  char text[32];
  // bytes * 10 / size, kept within 64 bits: the whole units, then the remainder's tenths.
  const std::uint64_t tenths = bytes / size * 10 + Divided(bytes % size * 10, size, rounding);
  if (tenths < 100) {
    std::snprintf(text, sizeof text, "%u.%u %s", static_cast<unsigned>(tenths / 10),
                  static_cast<unsigned>(tenths % 10), kUnits[unit]);
  } else {
    std::snprintf(text, sizeof text, "%" PRIu64 " %s", Divided(bytes, size, rounding),
                  kUnits[unit]);
  }
  return text;
}

}  // namespace halyard::tool
