// Zero-terminated UTF-16 strings in fixed buffers, as the device code keeps them: a drive root
// of 10 units, paths of 512, track texts of 256. Every append is bounded and reports whether
// the text fit; a text that does not fit leaves the buffer unchanged.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace halyard {

// Length of a zero-terminated UTF-16 string; 0 for null.
inline std::size_t Length16(const char16_t* text) {
  if (text == nullptr) return 0;
  return std::char_traits<char16_t>::length(text);
}

template <std::size_t N>
class FixedString {
 public:
  static_assert(N >= 1);
  static constexpr std::size_t kCapacity = N - 1;  // units before the terminator

  FixedString() { units_.fill(0); }

  [[nodiscard]] bool Assign(std::u16string_view text) {
    if (text.size() > kCapacity) return false;
    units_.fill(0);
    text.copy(units_.data(), text.size());
    length_ = text.size();
    return true;
  }
  [[nodiscard]] bool Assign(const char16_t* text) {
    return Assign(std::u16string_view(text == nullptr ? u"" : text, Length16(text)));
  }
  [[nodiscard]] bool Append(std::u16string_view text) {
    if (text.size() > kCapacity - length_) return false;
    text.copy(units_.data() + length_, text.size());
    length_ += text.size();
    units_[length_] = 0;
    return true;
  }
  [[nodiscard]] bool Append(char16_t unit) { return Append(std::u16string_view(&unit, 1)); }
  // Drops everything from `length` on.
  void Truncate(std::size_t length) {
    if (length >= length_) return;
    std::fill(units_.begin() + static_cast<std::ptrdiff_t>(length), units_.end(), u'\0');
    length_ = length;
  }
  void Clear() { Truncate(0); }

  [[nodiscard]] const char16_t* c_str() const { return units_.data(); }
  [[nodiscard]] std::u16string_view view() const { return {units_.data(), length_}; }
  [[nodiscard]] std::size_t size() const { return length_; }
  [[nodiscard]] bool empty() const { return length_ == 0; }

 private:
  std::array<char16_t, N> units_;
  std::size_t length_ = 0;
};

// The working buffers of the device code, with the sizes the device code has always used.
using DriveRoot = FixedString<10>;
using DrivePath = FixedString<200>;
using DevicePath = FixedString<512>;

}  // namespace halyard
