// The numbers the host reads from its command line (identifiers, years, track numbers, tempo,
// durations): whole decimal numbers, each held to the range of the field that receives it, so
// that nothing is cut to fit (4294967297 is not track 1).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace halyard::tool {

struct WholeRange {
  std::int64_t min = 0;
  std::int64_t max = 0;
};

inline constexpr WholeRange kInt32Range{INT32_MIN, INT32_MAX};
inline constexpr WholeRange kCountRange{0, INT32_MAX};

// `text` as a whole decimal number within `range`: digits alone, a '-' before them for a range
// that goes below zero; none for any other text or a number outside the range.
std::optional<std::int64_t> ParseWhole(std::string_view text, WholeRange range);

// "<what> takes a whole number from 0 to 2147483647".
std::string RangeText(std::string_view what, WholeRange range);

}  // namespace halyard::tool
