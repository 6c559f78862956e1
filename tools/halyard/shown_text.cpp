#include "shown_text.h"

#include <cstdio>

namespace halyard::tool {

std::string ShownText(const std::string& text) {
  std::string shown;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    unsigned code = 0x100;  // none
    if (byte < 0x20 || byte == 0x7F) code = byte;
    if (byte == 0xC2 && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9F) code = next;
    }
    if (code == 0x100) {
      shown += text[i];
      continue;
    }
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\u%04X", code);
    shown += escaped;
    if (code >= 0x80) ++i;
  }
  return shown;
}

}  // namespace halyard::tool
