// Texts copied into a host's fixed fields: cut to fit with their terminator and never between
// the halves of a surrogate pair, the rest of the field zeroed.
#include "text/cut_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace halyard {
namespace {

TEST(CutText, CutsToFitBetweenCharacters) {
  const std::u16string pair = u"\U0001F3B5";  // two units
  struct Case {
    const char* name;
    std::u16string text;
    std::u16string field;  // of a 6-unit field: 5 units and the terminator
  } cases[] = {
      {"short", u"ab", u"ab"},
      {"exactly full", u"abcde", u"abcde"},
      {"too long", u"abcdefg", u"abcde"},
      {"a pair that would end past the field", u"abcd" + pair, u"abcd"},
      {"a pair that ends at the field's end", u"abc" + pair + u"x", u"abc" + pair},
      {"a lone low half is kept as it stands", u"abcd\xDC00x", u"abcd\xDC00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    char16_t field[6];
    std::fill(std::begin(field), std::end(field), u'#');
    CopyCut(field, c.text);
    EXPECT_EQ(std::u16string(field), c.field);
    for (std::size_t i = c.field.size(); i < 6; ++i) EXPECT_EQ(field[i], 0) << i;
  }
}

}  // namespace
}  // namespace halyard
