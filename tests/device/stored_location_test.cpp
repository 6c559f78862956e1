// Stored locations and device paths: both ways, with the spellings Windows resolves for itself
// kept and the ones that could lead elsewhere refused.
#include "device/stored_location.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace halyard::device {
namespace {

// The root ends in its backslash, so the leading ':' of a location stands for that backslash and
// adds no character of its own.
constexpr std::u16string_view kRoot = u"E:\\";

// The root is matched without regard to case, but the rest is carried over as spelled, with each
// '\' turned into ':'. A path that names nothing below the root has no location.
TEST(StoredLocation, OfAPathBelowTheRoot) {
  struct Case {
    const char* name;
    std::u16string_view path;
    std::optional<std::u16string> location;
  } cases[] = {
      {"a music file", u"E:\\iPod_Control\\Music\\F00\\ABCD.mp3",
       u":iPod_Control:Music:F00:ABCD.mp3"},
      {"the root in the other case, the names as spelled", u"e:\\IPOD_CONTROL\\music\\f07\\x.MP3",
       u":IPOD_CONTROL:music:f07:x.MP3"},
      {"trailing dots and spaces kept", u"E:\\iPod_Control\\Music\\F00\\ABCD.mp3. ",
       u":iPod_Control:Music:F00:ABCD.mp3. "},
      {"another drive", u"F:\\iPod_Control\\Music\\F00\\ABCD.mp3", std::nullopt},
      {"a relative path", u"iPod_Control\\Music\\F00\\ABCD.mp3", std::nullopt},
      {"the root alone", u"E:\\", std::nullopt},
      {"empty", u"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LocationOfPath(kRoot, c.path), c.location);
  }
}

TEST(StoredLocation, PathOfALocation) {
  // The root takes 3 units of the capacity. The ':' in fills is absorbed by the root's backslash,
  // so its path is 3 + room units, exactly kCapacity, and tooLong goes one over. Both strings are
  // declared before the table because its rows only hold views of them.
  const std::size_t room = DevicePath::kCapacity - kRoot.size();
  const std::u16string fills = u":" + std::u16string(room, u'a');
  const std::u16string tooLong = u":" + std::u16string(room + 1, u'a');
  struct Case {
    const char* name;
    std::u16string_view location;
    std::optional<std::u16string> path;
  } cases[] = {
      {"a music file", u":iPod_Control:Music:F00:ABCD.mp3",
       u"E:\\iPod_Control\\Music\\F00\\ABCD.mp3"},
      {"case kept", u":IPOD_CONTROL:music:F00:abcd.MP3", u"E:\\IPOD_CONTROL\\music\\F00\\abcd.MP3"},
      {"trailing dots and spaces kept", u":iPod_Control:Music:F00:ABCD.mp3 .",
       u"E:\\iPod_Control\\Music\\F00\\ABCD.mp3 ."},
      {"names that only start with dots", u":iPod_Control:..mp3:.x",
       u"E:\\iPod_Control\\..mp3\\.x"},
      {"a slash kept, Windows reads it as '\\'", u":iPod_Control:Music/F00:A.mp3",
       u"E:\\iPod_Control\\Music/F00\\A.mp3"},
      {"two separators in a row", u":iPod_Control::Music", u"E:\\iPod_Control\\\\Music"},
      {"up and out of the root", u":iPod_Control:..:..:Windows:x.dll", std::nullopt},
      {"the current folder", u":.:iPod_Control:x.mp3", std::nullopt},
      {"dots and spaces only", u":iPod_Control:. .:x.mp3", std::nullopt},
      {"three dots", u":iPod_Control:...:x.mp3", std::nullopt},
      {"up through a '\\' inside a name", u":iPod_Control:Music\\..\\..\\x", std::nullopt},
      {"up through a '/' inside a name", u":iPod_Control:Music/../../x", std::nullopt},
      {"the root itself", u":", std::nullopt},
      {"separators only", u":::", std::nullopt},
      {"empty", u"", std::nullopt},
      {"without the leading ':'", u"iPod_Control:Music:F00:ABCD.mp3", std::nullopt},
      {"exactly as long as a path holds", fills, u"E:\\" + fills.substr(1)},
      {"one unit too long", tooLong, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = PathOfLocation(kRoot, c.location);
    // The view is copied into a string so that a refusal and a wrong path both show up in one
    // comparison.
    EXPECT_EQ(path ? std::optional<std::u16string>(path->view()) : std::nullopt, c.path);
  }
}

// The result is a plain string, so it has no way to report a refusal. It can point above the root,
// as :..:x.mp3 does, and therefore can't replace PathOfLocation where a path must stay below it.
// An empty location stays empty and doesn't become the bare root.
TEST(StoredLocation, ShownPathIsNeverRefused) {
  struct Case {
    const char* name;
    std::u16string_view location;
    std::u16string path;
  } cases[] = {
      {"a music file", u":iPod_Control:Music:F00:ABCD.mp3",
       u"E:\\iPod_Control\\Music\\F00\\ABCD.mp3"},
      {"without the leading ':' taken whole", u"iPod_Control:x.mp3", u"E:\\iPod_Control\\x.mp3"},
      {"up and out shown as stored", u":..:x.mp3", u"E:\\..\\x.mp3"},
      {"empty", u"", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ShownPathOfLocation(kRoot, c.location), c.path);
  }
}

TEST(StoredLocation, APathsLocationLeadsBackToIt) {
  for (const std::u16string_view path :
       {u"E:\\iPod_Control\\Music\\F19\\ZZZZ.m4v", u"E:\\iPod_Control\\Music\\F00\\Tëst 1.mp3"}) {
    // The two paths differ in length, so the size is enough to tell which one failed.
    SCOPED_TRACE(path.size());
    const auto location = LocationOfPath(kRoot, path);
    ASSERT_TRUE(location);
    const auto back = PathOfLocation(kRoot, *location);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->view(), path);
    // For a location that PathOfLocation accepts, the shown path must be the same as the real one.
    EXPECT_EQ(ShownPathOfLocation(kRoot, *location), path);
  }
}

}  // namespace
}  // namespace halyard::device
