// Byte helpers for the shuffle's files: fields stored into a buffer at given offsets, and read
// from a span that answers none past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "text/little_endian.h"

namespace halyard::shuffle::bytes {

// Stores into `out` at `offset`; the caller has sized `out` to hold the field.
inline void PutLe(std::vector<std::byte>& out, std::size_t offset, std::uint64_t value,
                  std::size_t width) {
  (void)PutLE(out, offset, value, width);
}
inline void PutBe(std::vector<std::byte>& out, std::size_t offset, std::uint64_t value,
                  std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) {
    out[offset + i] = static_cast<std::byte>((value >> (8 * (width - 1 - i))) & 0xFF);
  }
}

class View {
 public:
  explicit View(std::span<const std::byte> bytes) : bytes_(bytes) {}
  [[nodiscard]] std::size_t size() const { return bytes_.size(); }
  [[nodiscard]] bool Holds(std::uint64_t offset, std::uint64_t length) const {
    return offset <= bytes_.size() && length <= bytes_.size() - offset;
  }
  [[nodiscard]] std::optional<std::uint64_t> Le(std::uint64_t offset, std::size_t width) const {
    if (!Holds(offset, width)) return std::nullopt;
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
      value |= static_cast<std::uint64_t>(bytes_[static_cast<std::size_t>(offset + i)]) << (8 * i);
    }
    return value;
  }
  [[nodiscard]] std::optional<std::uint64_t> Be(std::uint64_t offset, std::size_t width) const {
    if (!Holds(offset, width)) return std::nullopt;
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
      value =
          (value << 8) | static_cast<std::uint64_t>(bytes_[static_cast<std::size_t>(offset + i)]);
    }
    return value;
  }
  [[nodiscard]] std::span<const std::byte> Sub(std::uint64_t offset, std::uint64_t length) const {
    return bytes_.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
  }

 private:
  std::span<const std::byte> bytes_;
};

}  // namespace halyard::shuffle::bytes
