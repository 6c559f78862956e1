// Nothing may escape an export but its result: an allocation failure deep inside becomes the
// export's documented failure result.
#pragma once

#include <cstdint>
#include <utility>

#include "Qo_Halyard.h"

namespace halyard::api {

template <typename Body>
std::int32_t Guarded(std::int32_t failure, Body&& body) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (...) {
    return failure;
  }
}

inline const char16_t* Utf16(const QoChar* text) {
  return reinterpret_cast<const char16_t*>(text);
}

}  // namespace halyard::api
