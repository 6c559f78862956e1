// A bounds-checked, little-endian view of part of a database image.
//
// Every read answers "no value" instead of reading past the end of the view, and a sub-view is
// only handed out when it lies wholly inside its parent, so a walk that follows lengths read from
// the file can never leave the bytes it was given. A view remembers where it starts in the whole
// image, so that a walk can tell where in it a record lies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace halyard::itdb {

class ByteView {
 public:
  ByteView() = default;
  explicit ByteView(std::span<const std::byte> bytes, std::size_t origin = 0)
      : bytes_(bytes), origin_(origin) {}

  [[nodiscard]] std::size_t size() const { return bytes_.size(); }
  [[nodiscard]] std::span<const std::byte> bytes() const { return bytes_; }
  // Position of the view's first byte in the whole image.
  [[nodiscard]] std::size_t origin() const { return origin_; }

  // True when `length` bytes from `offset` lie inside the view; never overflows.
  [[nodiscard]] bool Contains(std::size_t offset, std::size_t length) const {
    return offset <= bytes_.size() && length <= bytes_.size() - offset;
  }

  [[nodiscard]] std::optional<std::uint16_t> U16LE(std::size_t offset) const {
    if (!Contains(offset, 2)) return std::nullopt;
    return static_cast<std::uint16_t>(Byte(offset) | Byte(offset + 1) << 8);
  }
  [[nodiscard]] std::optional<std::uint32_t> U32LE(std::size_t offset) const {
    if (!Contains(offset, 4)) return std::nullopt;
    return Byte(offset) | Byte(offset + 1) << 8 | Byte(offset + 2) << 16 | Byte(offset + 3) << 24;
  }
  [[nodiscard]] std::optional<std::int32_t> I32LE(std::size_t offset) const {
    const auto value = U32LE(offset);
    if (!value) return std::nullopt;
    return static_cast<std::int32_t>(*value);
  }

  // The `length` bytes from `offset`, as a view of their own; none unless they lie inside.
  [[nodiscard]] std::optional<ByteView> Sub(std::size_t offset, std::size_t length) const {
    if (!Contains(offset, length)) return std::nullopt;
    return ByteView(bytes_.subspan(offset, length), origin_ + offset);
  }

 private:
  [[nodiscard]] std::uint32_t Byte(std::size_t offset) const {
    return static_cast<std::uint32_t>(bytes_[offset]);
  }

  std::span<const std::byte> bytes_;
  std::size_t origin_ = 0;
};

}  // namespace halyard::itdb
