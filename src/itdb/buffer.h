// Owned byte buffers: the loaded image and the records the builders make. Memory that cannot be
// had gives an empty buffer instead of an exception, so that each caller turns it into its own
// failure result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <utility>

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

}  // namespace halyard::itdb
