#include "transfer/destination_name.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/drive_env.h"
#include "support/fault_platform.h"
#include "support/installed_platform.h"

namespace halyard {
namespace {

using platform::DriveType;
using platform::Fault;
using platform::Operation;

// The name as the device's lookups would choose it: one lookup per candidate, in order.
std::u16string OneLookupPerName(const std::u16string& folder, std::u16string_view extension) {
  for (char16_t a = u'A'; a <= u'Z'; ++a) {
    for (char16_t b = u'A'; b <= u'Z'; ++b) {
      for (char16_t c = u'A'; c <= u'Z'; ++c) {
        for (char16_t d = u'A'; d <= u'Z'; ++d) {
          const std::u16string candidate =
              folder + std::u16string{a, b, c, d} + u"." + std::u16string(extension);
          std::uint32_t attributes = 0;
          if (!platform::Native().FindEntry(candidate.c_str(), &attributes)) return candidate;
        }
      }
    }
  }
  return folder;
}

std::u16string Named(const std::u16string& folder, std::u16string_view extension) {
  DevicePath path;
  EXPECT_TRUE(path.Assign(folder));
  transfer::MakeDestinationName(path, extension);
  return std::u16string(path.view());
}

class DestinationNameTest : public ::testing::Test {
 protected:
  // Entries ending in '\' are made as folders.
  void Make(const std::vector<std::u16string>& entries) {
    for (const auto& entry : entries) {
      if (entry.back() == u'\\') {
        ASSERT_TRUE(test::MakeFolder(folder + entry.substr(0, entry.size() - 1)));
      } else {
        ASSERT_TRUE(test::WriteText(folder + entry, "x"));
      }
    }
  }
  std::vector<std::u16string> Sequence(int count, std::u16string_view tail) {
    std::vector<std::u16string> names;
    for (int i = 0; i < count; ++i) {
      names.push_back(std::u16string{static_cast<char16_t>(u'A' + i / (26 * 26 * 26) % 26),
                                     static_cast<char16_t>(u'A' + i / (26 * 26) % 26),
                                     static_cast<char16_t>(u'A' + i / 26 % 26),
                                     static_cast<char16_t>(u'A' + i % 26)} +
                      std::u16string(tail));
    }
    return names;
  }

  test::DriveEnv env;
  std::u16string root = env.Mount('E', DriveType::Removable);
  std::u16string folder = root + u"F23\\";
  bool made = test::MakeFolder(root + u"F23");
};

// A folder S:\ holding the first `taken` names of the counting order with the extension mp3,
// without a file on disk: lookups and listings answer from the count.
class SyntheticFolder final : public platform::Platform {
 public:
  explicit SyntheticFolder(std::uint32_t taken) : taken_(taken) {}
  int listings = 0;
  int lookups = 0;
  bool failListing = false;

  bool FindEntry(const char16_t* path, std::uint32_t* attributes) override {
    ++lookups;
    const std::u16string_view view(path);
    *attributes = 0;
    if (view.size() != 11 || view.substr(0, 3) != u"S:\\" || view.substr(7) != u".mp3")
      return false;
    std::uint32_t index = 0;
    for (std::size_t i = 3; i < 7; ++i) index = index * 26 + (view[i] - u'A');
    if (index >= taken_) return false;
    *attributes = 0x20;
    return true;
  }
  bool ListFolder(const char16_t* folder, const platform::FolderVisitor& visit) override {
    ++listings;
    if (failListing || std::u16string_view(folder) != u"S:\\") return false;
    for (std::uint32_t index = 0; index < taken_; ++index) {
      const char16_t name[] = {static_cast<char16_t>(u'A' + index / 17576),
                               static_cast<char16_t>(u'A' + index / 676 % 26),
                               static_cast<char16_t>(u'A' + index / 26 % 26),
                               static_cast<char16_t>(u'A' + index % 26),
                               u'.',
                               u'm',
                               u'p',
                               u'3',
                               0};
      visit(name, 0x20);
    }
    return true;
  }

  platform::FileHandle OpenFile(const char16_t* p, platform::Access a, platform::Disposition d,
                                bool s) override {
    return inner().OpenFile(p, a, d, s);
  }
  bool ReadFile(platform::FileHandle f, void* b, std::uint32_t c, std::uint32_t* r) override {
    return inner().ReadFile(f, b, c, r);
  }
  bool WriteFile(platform::FileHandle f, const void* b, std::uint32_t c,
                 std::uint32_t* w) override {
    return inner().WriteFile(f, b, c, w);
  }
  bool GetFileSize(platform::FileHandle f, std::uint64_t* s) override {
    return inner().GetFileSize(f, s);
  }
  bool SetFilePointer(platform::FileHandle f, std::int32_t d, platform::SeekOrigin o,
                      std::uint32_t* n) override {
    return inner().SetFilePointer(f, d, o, n);
  }
  bool FlushFile(platform::FileHandle f) override { return inner().FlushFile(f); }
  bool CloseFile(platform::FileHandle f) override { return inner().CloseFile(f); }
  bool DeleteFile(const char16_t* p) override { return inner().DeleteFile(p); }
  bool MoveFile(const char16_t* f, const char16_t* t) override { return inner().MoveFile(f, t); }
  bool CreateDirectory(const char16_t* p) override { return inner().CreateDirectory(p); }
  bool QueryLink(const char16_t* p, bool* l) override { return inner().QueryLink(p, l); }
  std::uint32_t GetLogicalDriveStrings(std::uint32_t l, char16_t* b) override {
    return inner().GetLogicalDriveStrings(l, b);
  }
  platform::DriveType GetDriveType(const char16_t* r) override { return inner().GetDriveType(r); }
  bool GetDiskFreeSpace(const char16_t* r, platform::VolumeSpace* s) override {
    return inner().GetDiskFreeSpace(r, s);
  }
  bool IsReadOnlyVolume(const char16_t* r) override { return inner().IsReadOnlyVolume(r); }
  bool GetDiskSerialNumber(const char16_t* r, char* b, std::size_t c) override {
    return inner().GetDiskSerialNumber(r, b, c);
  }
  int WideToAnsi(const char16_t* s, int u, char* d, int b) override {
    return inner().WideToAnsi(s, u, d, b);
  }
  std::intptr_t SendMessage(platform::WindowHandle w, std::uint32_t m, std::uintptr_t wp,
                            std::intptr_t lp) override {
    return inner().SendMessage(w, m, wp, lp);
  }
  platform::DeviceLock LockDevice(const char16_t* r, std::uint32_t t) override {
    return inner().LockDevice(r, t);
  }
  void UnlockDevice(platform::DeviceLock l) override { inner().UnlockDevice(l); }

 private:
  static platform::Platform& inner() { return platform::Native(); }
  std::uint32_t taken_;
};

std::u16string NamedIn(SyntheticFolder& synthetic) {
  std::u16string named = test::WithPlatform(synthetic, [&] { return Named(u"S:\\", u"mp3"); });
  return named;
}

TEST(DestinationNameOrder, AfterAzzzComesBaaa) {
  SyntheticFolder synthetic(26 * 26 * 26);
  EXPECT_EQ(NamedIn(synthetic), u"S:\\BAAA.mp3");
  synthetic.failListing = true;
  EXPECT_EQ(NamedIn(synthetic), u"S:\\BAAA.mp3");
}

TEST(DestinationNameOrder, EveryNameTakenKeepsTheFolder) {
  SyntheticFolder synthetic(26 * 26 * 26 * 26);
  EXPECT_EQ(NamedIn(synthetic), u"S:\\");
  EXPECT_EQ(synthetic.lookups, 0) << "the listing answers for every name";
  synthetic.failListing = true;
  EXPECT_EQ(NamedIn(synthetic), u"S:\\");
  EXPECT_EQ(synthetic.lookups, 26 * 26 * 26 * 26) << "one lookup per name without a listing";
}

struct NameCase {
  const char* what;
  std::vector<std::u16string> entries;
  std::u16string extension;
  std::optional<std::u16string> expected;  // absent where Windows and the emulation differ
  // Lookups made: none when the listing answers alone. Absent as above.
  std::optional<int> lookups = 0;
};

TEST_F(DestinationNameTest, FirstFreeNameAsOneLookupPerNameFindsIt) {
  const NameCase cases[] = {
      {"empty folder", {}, u"mp3", u"AAAA.mp3"},
      {"next after two", {u"AAAA.mp3", u"AAAB.mp3"}, u"mp3", u"AAAC.mp3"},
      {"first gap is used", {u"AAAB.mp3"}, u"mp3", u"AAAA.mp3"},
      {"free per extension", {u"AAAA.mp3"}, u"m4a", u"AAAA.m4a"},
      {"extension keeps its case", {}, u"MP3", u"AAAA.MP3"},
      {"case of the entry is ignored", {u"aaaa.MP3"}, u"mp3", u"AAAB.mp3"},
      {"case of the extension is ignored", {u"AAAA.mp3"}, u"MP3", u"AAAB.MP3"},
      {"empty extension ends in a dot", {}, u"", u"AAAA."},
      {"trailing dot is dropped by lookups", {u"AAAA"}, u"", u"AAAB."},
      {"trailing dots and spaces", {u"AAAA.mp3"}, u"mp3. ", u"AAAB.mp3. "},
      {"a folder counts as taken", {u"AAAA.mp3\\"}, u"mp3", u"AAAB.mp3"},
      {"other names are no obstacle",
       {u"AAAA.mp3x", u"AAAAA.mp3", u"AAA.mp3", u"AA1A.mp3"},
       u"mp3",
       u"AAAA.mp3"},
      {"extension with a dot", {u"AAAA.tar.gz"}, u"tar.gz", u"AAAB.tar.gz"},
      {"extension naming a missing folder", {}, u"old\\song", u"AAAA.old\\song", 1},
      {"extension naming an existing file",
       {u"AAAA.old\\", u"AAAA.old\\song"},
       u"old\\song",
       u"AAAB.old\\song",
       2},
      // A listed name beyond ASCII might stand for a candidate: the free name is looked up.
      {"listing unsure of a name", {u"AAAA.mp3", u"AAA\u0131.mp3"}, u"mp3", u"AAAB.mp3", 1},
      {"listing sure of other lengths", {u"AAAA.mp3", u"\u0131.mp3"}, u"mp3", u"AAAB.mp3", 0},
      // FindFirstFileW takes these as patterns; the emulation does not.
      {"wildcard in the extension", {u"AAAA.mp3"}, u"mp*", std::nullopt, std::nullopt},
      // Windows folds the case of letters beyond ASCII; the emulation does not.
      {"letters beyond ASCII", {u"AAAA.\u00e9"}, u"\u00c9", std::nullopt, std::nullopt},
  };
  int number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::u16string caseFolder = root + u"Case" + test::Utf16(std::to_string(++number));
    ASSERT_TRUE(test::MakeFolder(caseFolder));
    folder = caseFolder + u"\\";
    Make(c.entries);
    platform::FaultPlatform counter(platform::Native());
    const std::u16string named =
        test::WithPlatform(counter, [&] { return Named(folder, c.extension); });
    EXPECT_EQ(named, OneLookupPerName(folder, c.extension));
    if (c.expected) {
      EXPECT_EQ(named, folder + *c.expected);
    }
    if (c.lookups) {
      EXPECT_EQ(counter.Calls(Operation::FindEntry), *c.lookups);
    }
  }
}

TEST_F(DestinationNameTest, PassesOverTheNamesTracksHold) {
  struct Case {
    const char* what;
    std::vector<std::u16string> entries;
    std::vector<std::u16string> inUse;
    std::u16string extension;
    std::u16string expected;
  };
  const Case cases[] = {
      {"in another case, with a trailing dot", {}, {u"aaaa.MP3. "}, u"mp3", u"AAAB.mp3"},
      {"files and tracks together", {u"AAAA.mp3"}, {u"AAAB.mp3", u"AAAD.mp3"}, u"mp3", u"AAAC.mp3"},
      {"another extension is free", {}, {u"AAAA.m4a"}, u"mp3", u"AAAA.mp3"},
      // Windows takes the dotless i for an I.
      {"a letter beyond ASCII", Sequence(8, u".mp3"), {u"AAA\u0131.mp3"}, u"mp3", u"AAAJ.mp3"},
      {"an extension beyond ASCII", {}, {u"AAAA.\u00c9"}, u"\u00e9", u"AAAB.\u00e9"},
  };
  int number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::u16string caseFolder = root + u"InUse" + test::Utf16(std::to_string(++number));
    ASSERT_TRUE(test::MakeFolder(caseFolder));
    folder = caseFolder + u"\\";
    Make(c.entries);
    DevicePath path;
    ASSERT_TRUE(path.Assign(folder));
    transfer::MakeDestinationName(path, c.extension, c.inUse);
    EXPECT_EQ(std::u16string(path.view()), folder + c.expected);
  }
}

TEST_F(DestinationNameTest, CountsLikeBase26AcrossTheLastLetter) {
  Make(Sequence(26, u".mp3"));
  EXPECT_EQ(Named(folder, u"mp3"), folder + u"AABA.mp3") << "after AAAZ comes AABA";
}

TEST_F(DestinationNameTest, ListsTheFolderOnceInsteadOfLookingUpEachName) {
  Make(Sequence(60, u".mp3"));
  platform::FaultPlatform counter(platform::Native());
  const std::u16string named = test::WithPlatform(counter, [&] { return Named(folder, u"mp3"); });
  EXPECT_EQ(named, folder + u"AACI.mp3");
  EXPECT_EQ(counter.Calls(Operation::ListFolder), 1);
  EXPECT_EQ(counter.Calls(Operation::FindEntry), 0) << "the listing answers alone";
}

TEST_F(DestinationNameTest, FailedListingFallsBackToOneLookupPerName) {
  Make(Sequence(5, u".mp3"));
  platform::FaultPlatform faults(platform::Native());
  faults.Inject(Fault{Operation::ListFolder});
  const std::u16string named = test::WithPlatform(faults, [&] { return Named(folder, u"mp3"); });
  EXPECT_EQ(named, folder + u"AAAF.mp3");
  EXPECT_EQ(faults.Calls(Operation::FindEntry), 6);
}

TEST_F(DestinationNameTest, ExtensionWithASeparatorIsLookedUpPerName) {
  platform::FaultPlatform counter(platform::Native());
  const std::u16string named =
      test::WithPlatform(counter, [&] { return Named(folder, u"old\\song"); });
  EXPECT_EQ(named, folder + u"AAAA.old\\song");
  EXPECT_EQ(counter.Calls(Operation::ListFolder), 0);
  EXPECT_EQ(counter.Calls(Operation::FindEntry), 1);
}

TEST_F(DestinationNameTest, FailedLookupCountsAsFree) {
  Make({u"AAAA.mp3"});
  platform::FaultPlatform faults(platform::Native());
  faults.Inject(Fault{Operation::ListFolder});
  faults.Inject(Fault{Operation::FindEntry});
  const std::u16string named = test::WithPlatform(faults, [&] { return Named(folder, u"mp3"); });
  EXPECT_EQ(named, folder + u"AAAA.mp3");
}

TEST_F(DestinationNameTest, MissingFolderGivesTheFirstName) {
  EXPECT_EQ(Named(root + u"Missing\\", u"mp3"), root + u"Missing\\AAAA.mp3");
}

TEST_F(DestinationNameTest, PathThatWouldNotFitKeepsTheFolder) {
  const std::u16string extension(DevicePath::kCapacity - folder.size() - 4, u'x');
  EXPECT_EQ(Named(folder, extension), folder) << "one unit short for the name";
  EXPECT_EQ(Named(folder, extension.substr(1)), folder + u"AAAA." + extension.substr(1));
}

TEST(SourceExtension, TextAfterTheLastDotOfTheFileName) {
  struct Case {
    std::u16string_view source;
    std::u16string_view extension;
  };
  const Case cases[] = {
      {u"C:\\x\\song.MP3", u"MP3"},
      {u"C:\\x\\song.tar.gz", u"gz"},
      {u"C:\\x\\song", u""},
      {u"C:\\Music.old\\song", u""},
      {u"/home/a.b/song", u""},
      {u"C:\\x/y.m4a", u"m4a"},
      {u"song.", u""},
      {u".hidden", u"hidden"},
      {u"", u""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(transfer::SourceExtension(c.source), c.extension)
        << std::string(c.source.begin(), c.source.end());
  }
}

}  // namespace
}  // namespace halyard
