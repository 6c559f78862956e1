// The bytes of one model record. A record read from a database image refers to its bytes there
// (the image stays alive for as long as any record refers to it), so that parsing copies nothing
// and serialising an unchanged record copies it as part of one block. The first change (any
// access that may write: a non-const data(), begin(), operator[], resize...) gives the record a
// copy of its own; a copy of a RecordBytes refers to the same image, or copies bytes of its own.
//
// It reads like a std::vector<std::byte>; the mutable accessors make the copy even when the
// caller only reads through them, so readers take a const record.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace halyard::itdb::model {

using Bytes = std::vector<std::byte>;

class RecordBytes {
 public:
  using value_type = std::byte;
  using iterator = std::byte*;
  using const_iterator = const std::byte*;

  RecordBytes() = default;
  // Bytes of its own (implicit, as the records the builders make are vectors).
  RecordBytes(const Bytes& bytes) : own_(std::make_unique<Bytes>(bytes)) {}
  RecordBytes(Bytes&& bytes) : own_(std::make_unique<Bytes>(std::move(bytes))) {}
  // `bytes`, which lie inside the image that `image` keeps alive.
  RecordBytes(std::shared_ptr<const std::byte[]> image, std::span<const std::byte> bytes)
      : image_(bytes.empty() ? nullptr : std::move(image)), view_(bytes) {}

  RecordBytes(const RecordBytes& other)
      : image_(other.image_),
        view_(other.view_),
        own_(other.own_ ? std::make_unique<Bytes>(*other.own_) : nullptr) {}
  RecordBytes(RecordBytes&& other) noexcept
      : image_(std::move(other.image_)),
        view_(std::exchange(other.view_, {})),
        own_(std::move(other.own_)) {}
  RecordBytes& operator=(const RecordBytes& other) {
    if (this != &other) *this = RecordBytes(other);
    return *this;
  }
  RecordBytes& operator=(RecordBytes&& other) noexcept {
    image_ = std::move(other.image_);
    view_ = std::exchange(other.view_, {});
    own_ = std::move(other.own_);
    return *this;
  }
  RecordBytes& operator=(const Bytes& bytes) { return *this = RecordBytes(bytes); }
  RecordBytes& operator=(Bytes&& bytes) { return *this = RecordBytes(std::move(bytes)); }
  ~RecordBytes() = default;

  [[nodiscard]] std::size_t size() const { return own_ ? own_->size() : view_.size(); }
  [[nodiscard]] bool empty() const { return size() == 0; }
  [[nodiscard]] const std::byte* data() const { return own_ ? own_->data() : view_.data(); }
  [[nodiscard]] const_iterator begin() const { return data(); }
  [[nodiscard]] const_iterator end() const { return data() + size(); }
  [[nodiscard]] const_iterator cbegin() const { return begin(); }
  [[nodiscard]] const_iterator cend() const { return end(); }
  [[nodiscard]] const std::byte& operator[](std::size_t index) const { return data()[index]; }
  [[nodiscard]] std::span<const std::byte> span() const { return {data(), size()}; }
  operator std::span<const std::byte>() const { return span(); }
  // A copy, as the bytes were a vector before they could refer to their image.
  operator Bytes() const { return Bytes(begin(), end()); }

  [[nodiscard]] std::byte* data() { return Own().data(); }
  [[nodiscard]] iterator begin() { return Own().data(); }
  [[nodiscard]] iterator end() { return Own().data() + own_->size(); }
  [[nodiscard]] std::byte& operator[](std::size_t index) { return Own()[index]; }
  // The bytes for writing, copied first while they are the image's.
  [[nodiscard]] std::span<std::byte> Mutable() { return Own(); }

  void resize(std::size_t size) { Own().resize(size); }
  void resize(std::size_t size, std::byte value) { Own().resize(size, value); }
  void assign(std::size_t count, std::byte value) { *this = Bytes(count, value); }
  template <typename Iterator>
  void assign(Iterator first, Iterator last) {
    *this = Bytes(first, last);
  }
  template <typename Iterator>
  iterator insert(const_iterator position, Iterator first, Iterator last) {
    const auto index = position - cbegin();
    Bytes& own = Own();
    return own.data() + (own.insert(own.begin() + index, first, last) - own.begin());
  }
  iterator insert(const_iterator position, std::size_t count, std::byte value) {
    const auto index = position - cbegin();
    Bytes& own = Own();
    return own.data() + (own.insert(own.begin() + index, count, value) - own.begin());
  }
  iterator erase(const_iterator first, const_iterator last) {
    const auto from = first - cbegin();
    const auto to = last - cbegin();
    Bytes& own = Own();
    return own.data() + (own.erase(own.begin() + from, own.begin() + to) - own.begin());
  }
  void push_back(std::byte value) { Own().push_back(value); }
  void clear() { *this = RecordBytes(); }

  // The image these bytes still lie in; null once they are a copy of their own (or empty).
  [[nodiscard]] const std::byte* image() const { return own_ ? nullptr : image_.get(); }

  friend bool operator==(const RecordBytes& a, const RecordBytes& b) {
    return std::ranges::equal(a.span(), b.span());
  }
  friend bool operator==(const RecordBytes& a, const Bytes& b) {
    return std::ranges::equal(a.span(), b);
  }

 private:
  Bytes& Own() {
    if (!own_) {
      own_ = std::make_unique<Bytes>(view_.begin(), view_.end());
      image_.reset();
      view_ = {};
    }
    return *own_;
  }

  std::shared_ptr<const std::byte[]> image_;
  std::span<const std::byte> view_;
  std::unique_ptr<Bytes> own_;
};

}  // namespace halyard::itdb::model
