// The host's text type at the exports: char16_t natively, wchar_t (also UTF-16) on Windows.
#pragma once

#include <string>

#include "Qo_Halyard.h"

namespace halyard::test {

inline const QoChar* Q(const std::u16string& text) {
  return reinterpret_cast<const QoChar*>(text.c_str());
}
inline const QoChar* Q(const char16_t* text) {
  return reinterpret_cast<const QoChar*>(text);
}
// A zero-terminated text of a record field.
inline std::u16string Text(const QoChar* field) {
  return std::u16string(reinterpret_cast<const char16_t*>(field));
}

}  // namespace halyard::test
