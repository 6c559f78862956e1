#include "log_format.h"

#include <cstdint>

namespace qolog {
namespace {

void AppendInt(std::u16string& out, std::int32_t value) {
  // Work in 64 bits so that INT32_MIN negates cleanly.
  std::int64_t v = value;
  if (v < 0) {
    out.push_back(u'-');
    v = -v;
  }
  char16_t digits[12];
  int n = 0;
  do {
    digits[n++] = static_cast<char16_t>(u'0' + v % 10);
    v /= 10;
  } while (v != 0);
  while (n > 0) out.push_back(digits[--n]);
}

}  // namespace

std::u16string ExpandFormat(const QoLogChar* format, std::va_list args) {
  std::u16string out;
  if (format == nullptr) return out;
  for (const QoLogChar* p = format; *p != 0; ++p) {
    if (*p != u'%') {
      out.push_back(static_cast<char16_t>(*p));
      continue;
    }
    const QoLogChar next = p[1];
    if (next == u's') {
      const auto* text = va_arg(args, const QoLogChar*);
      if (text == nullptr) {
        out += u"(null)";
      } else {
        for (; *text != 0; ++text) out.push_back(static_cast<char16_t>(*text));
      }
      ++p;
    } else if (next == u'd') {
      AppendInt(out, va_arg(args, std::int32_t));
      ++p;
    } else if (next == u'%') {
      out.push_back(u'%');
      ++p;
    } else {
      out.push_back(u'%');
    }
  }
  return out;
}

}  // namespace qolog
