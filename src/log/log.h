// The library's binding to Qo_Log. Every diagnostic line goes through these two calls, with the
// line's literal text exactly as the device code quotes it.
#pragma once

#include <cstdint>
#include <type_traits>

#include "Qo_Log.h"

namespace halyard::log {

inline const QoLogChar* ToLogChars(const char16_t* text) {
  return reinterpret_cast<const QoLogChar*>(text);
}

inline const QoLogChar* Convert(const char16_t* text) {
  return ToLogChars(text);
}
inline std::int32_t Convert(std::int32_t value) {
  return value;
}

// Records `text` unchanged.
inline void Text(const char16_t* text) {
  ::LogText(ToLogChars(text));
}

// Records `format` with its arguments: UTF-16 strings for "%s", 32-bit integers for "%d".
template <typename... Args>
void Format(const char16_t* format, Args... args) {
  static_assert(sizeof...(Args) <= 2, "a log format takes at most two arguments");
  static_assert(((std::is_same_v<Args, const char16_t*> || std::is_same_v<Args, char16_t*> ||
                  std::is_same_v<Args, std::int32_t>)&&...),
                "log arguments are UTF-16 strings or 32-bit integers");
  ::LogFormat(ToLogChars(format), Convert(args)...);
}

}  // namespace halyard::log
