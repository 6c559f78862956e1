// The header that opens every MP4 box: a 32-bit size and the type, then a 64-bit size where the
// 32-bit one is 1. Both MP4 readers take it from here; what a size of 0, a size below the
// header or a header cut short by the end of the file means is each reader's own rule.
#pragma once

#include <cstdint>

#include "media/file_ex.h"

namespace halyard::media::mp4 {

struct BoxHeader {
  std::uint64_t start = 0;
  std::uint32_t type = 0;
  // As stated: the 32-bit size, or the 64-bit one that follows a 32-bit size of 1.
  std::uint64_t size = 0;
  // A 32-bit size of 0: the box runs to the end of its parent.
  bool toEnd = false;
  std::uint32_t headerSize = 8;  // 16 with a 64-bit size
  std::uint32_t delivered = 0;   // bytes of the header the file delivered
  [[nodiscard]] bool Complete() const { return delivered == headerSize; }
};

// The header at the file's position, bytes the file does not deliver read as 0; the position
// moves past what was delivered.
[[nodiscard]] BoxHeader ReadBoxHeader(FileEx& file);

}  // namespace halyard::media::mp4
