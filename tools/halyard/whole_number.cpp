#include "whole_number.h"

#include <charconv>

namespace halyard::tool {

std::optional<std::int64_t> ParseWhole(std::string_view text, WholeRange range) {
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  // from_chars refuses what leaves 64 bits, so a number that long is out of any range here.
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  if (value < range.min || value > range.max) return std::nullopt;
  return value;
}

std::string RangeText(std::string_view what, WholeRange range) {
  return std::string(what) + " takes a whole number from " + std::to_string(range.min) + " to " +
         std::to_string(range.max);
}

}  // namespace halyard::tool
