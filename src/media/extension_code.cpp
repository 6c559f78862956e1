#include "media/extension_code.h"

#include <array>

#include "platform/platform.h"
#include "text/four_cc.h"

namespace halyard::media {

std::optional<std::uint32_t> ExtensionCodeOf(const char16_t* path) {
  const char16_t* dot = nullptr;
  for (const char16_t* at = path; *at != u'\0'; ++at) {
    if (*at == u'.') dot = at;
  }
  if (dot == nullptr || dot[1] == u'\0') return std::nullopt;

  // A conversion that does not fit still leaves its first 4 bytes.
  std::array<char, 4> bytes{};
  (void)platform::Current().WideToAnsi(dot + 1, -1, bytes.data(), 4);
  return ExtensionCode(bytes, ByteOrder::LittleEndian);
}

}  // namespace halyard::media
