// Owned byte buffers: the loaded image, the records the builders make, and the new image a
// writer assembles. Memory that cannot be had gives an empty buffer instead of an exception, so
// that each caller turns it into its own failure result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <utility>

#include "itdb/byte_view.h"
#include "text/little_endian.h"

namespace halyard::itdb {

class Buffer {
 public:
  Buffer() = default;
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;
  // A moved-from buffer is empty: its size goes with its bytes, so that no span over it reads
  // through a null pointer.
  Buffer(Buffer&& other) noexcept
      : data_(std::move(other.data_)), size_(std::exchange(other.size_, 0)) {}
  Buffer& operator=(Buffer&& other) noexcept {
    data_ = std::move(other.data_);
    size_ = std::exchange(other.size_, 0);
    return *this;
  }
  ~Buffer() = default;

  // `size` bytes, contents unspecified; an empty buffer when they cannot be allocated.
  static Buffer Allocate(std::size_t size) {
    Buffer buffer;
    if (size == 0) return buffer;
    std::unique_ptr<std::byte[]> bytes(new (std::nothrow) std::byte[size]);
    if (!bytes) return buffer;
    try {
      buffer.data_ = std::move(bytes);
    } catch (const std::bad_alloc&) {
      return buffer;
    }
    buffer.size_ = size;
    return buffer;
  }
  // Zero-filled; empty when the memory cannot be allocated.
  static Buffer Zeroed(std::size_t size) {
    Buffer buffer = Allocate(size);
    if (buffer.size_ != 0) std::memset(buffer.data_.get(), 0, buffer.size_);
    return buffer;
  }

  [[nodiscard]] bool empty() const { return size_ == 0; }
  [[nodiscard]] std::size_t size() const { return size_; }
  [[nodiscard]] std::byte* data() { return data_.get(); }
  [[nodiscard]] const std::byte* data() const { return data_.get(); }
  [[nodiscard]] std::span<std::byte> bytes() { return {data_.get(), size_}; }
  [[nodiscard]] std::span<const std::byte> bytes() const { return {data_.get(), size_}; }
  // The bytes for readers that outlive the buffer (the database model refers to the image it
  // read); whoever shares them must not change them afterwards.
  [[nodiscard]] std::shared_ptr<const std::byte[]> Share() const { return data_; }
  // Forgets all but the first `size` bytes (which must not be more than there are).
  void Shrink(std::size_t size) {
    if (size < size_) size_ = size;
    if (size_ == 0) data_.reset();
  }

 private:
  std::shared_ptr<std::byte[]> data_;
  std::size_t size_ = 0;
};

// A new image assembled front to back from block copies, with a few fields patched afterwards.
// Nothing is ever written outside the buffer: an append or patch that would leave it marks the
// writer failed (sticky), and every later call does nothing.
class ImageWriter {
 public:
  explicit ImageWriter(std::size_t capacity) : buffer_(Buffer::Allocate(capacity)) {
    ok_ = !buffer_.empty() || capacity == 0;
  }

  [[nodiscard]] bool ok() const { return ok_; }
  [[nodiscard]] std::size_t size() const { return size_; }
  [[nodiscard]] std::span<const std::byte> bytes() const { return {buffer_.data(), size_}; }

  // Appends `block`; returns where it starts in the new image.
  std::size_t Append(std::span<const std::byte> block) {
    const std::size_t start = size_;
    if (!ok_ || block.size() > buffer_.size() - size_) {
      ok_ = false;
      return start;
    }
    if (!block.empty()) std::memcpy(buffer_.data() + size_, block.data(), block.size());
    size_ += block.size();
    return start;
  }
  std::size_t AppendU32LE(std::uint32_t value) {
    std::byte bytes[4];
    PutU32LE(bytes, 0, value);
    return Append(bytes);
  }

  // Patches an int32 field written earlier.
  void SetU32LE(std::size_t position, std::uint32_t value) {
    if (ok_) ok_ = PutU32LE({buffer_.data(), size_}, position, value);
  }
  // Adds `delta` to an int32 field written earlier, wrapping as the field's 32 bits do.
  void AddToI32LE(std::size_t position, std::int64_t delta) {
    if (!ok_) return;
    const auto value = ByteView(bytes()).U32LE(position);
    if (!value) {
      ok_ = false;
      return;
    }
    SetU32LE(position, *value + static_cast<std::uint32_t>(delta));
  }

  // Marks the image failed, for a step that found something it cannot copy.
  void Fail() { ok_ = false; }

  // The assembled image; empty when anything failed.
  [[nodiscard]] Buffer Finish() {
    if (!ok_) return Buffer();
    buffer_.Shrink(size_);
    return std::move(buffer_);
  }

 private:
  Buffer buffer_;
  std::size_t size_ = 0;
  bool ok_ = true;
};

}  // namespace halyard::itdb
