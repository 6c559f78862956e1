// Paths taken apart and names compared as Windows resolves them.
#include "text/windows_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace halyard {
namespace {

std::vector<std::u16string> Names(std::u16string_view path) {
  const auto split = text::SplitPath(path);
  if (!split) return {u"<refused>"};
  return std::vector<std::u16string>(split->begin(), split->end());
}

TEST(WindowsPath, SplitDropsWhatWindowsDropsAndRefusesWhatItCouldResolveElsewhere) {
  const struct {
    std::u16string_view path;
    std::vector<std::u16string> names;
  } rows[] = {
      {u"E:\\iPod_Control\\Music\\F00\\A.mp3",
       {u"E:", u"iPod_Control", u"Music", u"F00", u"A.mp3"}},
      {u"e:/a//b\\\\c", {u"e:", u"a", u"b", u"c"}},
      {u"E:\\a. .\\b.mp3...  ", {u"E:", u"a", u"b.mp3"}},
      {u"E:\\", {u"E:"}},
      {u"E:\\a\\..\\b", {u"<refused>"}},
      {u"E:\\a\\.\\b", {u"<refused>"}},
      {u"E:\\a\\...\\b", {u"<refused>"}},
      {u"E:\\a\\b.mp3:stream", {u"<refused>"}},
      {u"E:\\a\\LONGNA~1.MP3", {u"<refused>"}},
      {u"E:\\a\\*.mp3", {u"<refused>"}},
      {u"E:a\\b", {u"<refused>"}},
      {u"\\\\server\\share\\b", {u"<refused>"}},
      {u"\\\\?\\E:\\b", {u"<refused>"}},
      {u"a\\b", {u"<refused>"}},
      {u"", {u"<refused>"}},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(Names(row.path), row.names) << std::string(row.path.begin(), row.path.end());
  }
}

TEST(WindowsPath, NamesCompareWithoutLetterCase) {
  EXPECT_TRUE(text::SameNameStrictly(u"iPod_Control", u"IPOD_CONTROL."));
  EXPECT_FALSE(text::SameNameStrictly(u"Caf\u00E9", u"CAF\u00C9")) << "strictly: a-z only";
  EXPECT_FALSE(text::SameNameStrictly(u"AB", u"ABC"));
  const struct {
    std::u16string_view a;
    std::u16string_view b;
  } same[] = {
      {u"caf\u00E9 \u0161\u00F1", u"CAF\u00C9 \u0160\u00D1"},  // Latin-1 and Extended-A
      {u"\u013A\u017A", u"\u0139\u0179"},                      // odd-based pairs
      {u"\u03B1\u03C2\u03AC", u"\u0391\u03A3\u0386"},          // Greek, final sigma
      {u"\u0436\u0451", u"\u0416\u0401"},                      // Cyrillic
      {u"\u1EA1", u"\u1EA0"},                                  // Vietnamese
      {u"\uFF41", u"\uFF21"},                                  // full-width
      {u"\u6771\u4EAC.mp3", u"\u6771\u4EAC.MP3"},              // no case: exact
  };
  for (const auto& pair : same) {
    EXPECT_TRUE(text::SameNameLoosely(pair.a, pair.b));
    EXPECT_TRUE(text::SameNameLoosely(pair.b, pair.a));
  }
  EXPECT_FALSE(text::SameNameLoosely(u"\u0139", u"\u013B")) << "neighbouring letters stay apart";
  EXPECT_FALSE(text::SameNameLoosely(u"\u6771", u"\u4EAC"));
  EXPECT_FALSE(text::SameNameLoosely(u"a", u"b"));
}

}  // namespace
}  // namespace halyard
