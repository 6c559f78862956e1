#include "media/extension_code.h"

#include "platform/platform.h"

namespace halyard::media {

std::optional<std::uint32_t> ExtensionCode(const char16_t* path) {
  const char16_t* dot = nullptr;
  for (const char16_t* at = path; *at != u'\0'; ++at) {
    if (*at == u'.') dot = at;
  }
  if (dot == nullptr || dot[1] == u'\0') return std::nullopt;

  // A fifth byte stays zero; a conversion that does not fit still leaves its first 4 bytes.
  char bytes[5] = {};
  (void)platform::Current().WideToAnsi(dot + 1, -1, bytes, 4);
  for (int i = 0; i < 4; ++i) {
    if (bytes[i] >= 'a' && bytes[i] <= 'z') bytes[i] = static_cast<char>(bytes[i] - 'a' + 'A');
  }
  if (bytes[3] == '\0') bytes[3] = ' ';
  std::uint32_t code = 0;
  for (int i = 3; i >= 0; --i) code = code << 8 | static_cast<unsigned char>(bytes[i]);
  return code;
}

}  // namespace halyard::media
