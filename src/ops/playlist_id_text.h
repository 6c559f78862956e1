// A playlist id as log lines and messages show it: 16 upper-case hexadecimal digits.
#pragma once

#include <cstdint>

#include "text/fixed_string.h"

namespace halyard::ops {

struct PlaylistIdText {
  char16_t units[17] = {};
  [[nodiscard]] const char16_t* c_str() const { return units; }
};

[[nodiscard]] inline PlaylistIdText HexOf(std::uint64_t id) {
  PlaylistIdText text;
  for (int i = 15; i >= 0; --i, id >>= 4) text.units[i] = u"0123456789ABCDEF"[id & 0xF];
  return text;
}

}  // namespace halyard::ops
