// Windows behaviour that the device code relies on. Natively these run against the emulation,
// under Wine against the real thing, so the emulation cannot drift from Windows. The cases
// are the ones the library leans on (sharing, names, drive list, ANSI conversion).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/platform.h"
#include "support/drive_env.h"

#ifndef _WIN32
#include "platform/emulated/emulated_platform.h"
#endif

namespace halyard {
namespace {

using platform::Access;
using platform::Disposition;
using platform::DriveType;

// Natively every case runs twice: on a drive that is a host folder and on one held in memory.
enum class Drive { Folder, Memory };

class WindowsBehaviourTest : public ::testing::TestWithParam<Drive> {
 protected:
  WindowsBehaviourTest() {
#ifndef _WIN32
    if (GetParam() == Drive::Memory) {
      platform::EmulatedPlatform::Instance().MountMemoryDrive('E', DriveType::Removable);
    }
#endif
  }

  platform::Platform& os = platform::Native();
  test::DriveEnv env;
  std::u16string root = env.Mount('E', DriveType::Removable);
};

std::string DriveName(const ::testing::TestParamInfo<Drive>& drive) {
  return drive.param == Drive::Folder ? "Folder" : "Memory";
}

#ifndef _WIN32
INSTANTIATE_TEST_SUITE_P(Backends, WindowsBehaviourTest,
                         ::testing::Values(Drive::Folder, Drive::Memory), DriveName);
#else
INSTANTIATE_TEST_SUITE_P(Backends, WindowsBehaviourTest, ::testing::Values(Drive::Folder),
                         DriveName);
#endif

TEST_P(WindowsBehaviourTest, SharingAdmitsReadersAndRefusesWritersBesideAnyHandle) {
  const auto path = root + u"song.mp3";
  ASSERT_TRUE(test::WriteText(path, "abc"));

  File reader1, reader2;
  ASSERT_TRUE(reader1.Open(path.c_str()));
  EXPECT_TRUE(reader2.Open(path.c_str())) << "readers share the file";
  File writer;
  writer.SetWriteMode(FileMode::Write);
  EXPECT_FALSE(writer.Open(path.c_str())) << "a writer needs the file to itself";
  EXPECT_FALSE(os.DeleteFile(path.c_str())) << "an open file cannot be deleted";
  EXPECT_FALSE(os.MoveFile(path.c_str(), (root + u"x").c_str()));
  reader1.Close();
  reader2.Close();

  ASSERT_TRUE(writer.Open(path.c_str()));
  File reader3;
  EXPECT_FALSE(reader3.Open(path.c_str())) << "a reader must not see a file being written";
}

TEST_P(WindowsBehaviourTest, FileHeldByAnotherProgramCannotBeReadOrReplaced) {
  if (!test::DriveEnv::Available('E', DriveType::Removable)) GTEST_SKIP();
  const auto path = root + u"db";
  ASSERT_TRUE(test::WriteText(path, "abc"));
  env.HoldOpenForWriting(path);
  File reader;
  EXPECT_FALSE(reader.Open(path.c_str()));
  File writer;
  writer.SetWriteMode(FileMode::Write);
  EXPECT_FALSE(writer.Open(path.c_str()));
}

TEST_P(WindowsBehaviourTest, NamesMatchCaseInsensitivelyAndDropTrailingDotsAndSpaces) {
  ASSERT_TRUE(test::MakeFolder(root + u"iPod_Control"));
  ASSERT_TRUE(test::WriteText(root + u"iPod_Control\\AAAA", "x"));
  struct Case {
    std::u16string path;
    bool found;
  };
  const Case cases[] = {
      {u"IPOD_CONTROL\\aaaa", true},    {u"ipod_control/AAAA", true},
      {u"iPod_Control\\AAAA.", true},   {u"iPod_Control\\AAAA . ", true},
      {u"iPod_Control.\\AAAA", true},   {u"iPod_Control\\AAAB", false},
      {u"iPod_Control\\AAAA\\", false},
  };
  for (const auto& c : cases) {
    std::uint32_t attributes = 0;
    EXPECT_EQ(os.FindEntry((root + c.path).c_str(), &attributes), c.found)
        << test::Join(root, c.path).size();
  }
  // Creating "AAAB." makes "AAAB", which the exact name then finds.
  ASSERT_TRUE(test::WriteText(root + u"iPod_Control\\AAAB.", "y"));
  EXPECT_TRUE(test::Exists(root + u"iPod_Control\\AAAB"));
}

// A name that differs in case from its entry is looked up again and again while the folder
// changes; every answer must be the folder's as it stands at that moment. Natively the folder is
// made to look an hour old before each change, as a device's folders are, so that what the
// emulation remembers of it is put to the test.
TEST_P(WindowsBehaviourTest, NamesMatchWithoutCaseAsTheFolderChanges) {
  const std::u16string folder = root + u"F23\\";
  ASSERT_TRUE(test::MakeFolder(root + u"F23"));
  ASSERT_TRUE(test::WriteText(folder + u"AAAA.mp3", "a"));
  const auto found = [&](const std::u16string& name) {
    std::uint32_t attributes = 0;
    return os.FindEntry((root + u"f23\\" + name).c_str(), &attributes);
  };
#ifndef _WIN32
  // A folder held in memory has no other program to change it.
  const auto host = platform::EmulatedPlatform::Instance().HostPath(folder.c_str());
  ASSERT_EQ(host.has_value(), GetParam() == Drive::Folder);
  const auto age = [&] {
    if (!host) return;
    std::filesystem::last_write_time(
        *host, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    EXPECT_FALSE(found(u"zzzz.mp3"));  // a lookup that reads the folder as it now stands
  };
#else
  const auto age = [] {};
#endif
  age();
  EXPECT_TRUE(found(u"aaaa.MP3"));
  EXPECT_FALSE(found(u"aaab.mp3"));
  ASSERT_TRUE(test::WriteText(folder + u"AAAB.mp3", "b"));
  EXPECT_TRUE(found(u"aaab.MP3")) << "a file made after the first lookup";
  age();
  ASSERT_TRUE(os.DeleteFile((folder + u"AAAA.mp3").c_str()));
  EXPECT_FALSE(found(u"AAAA.MP3")) << "a file deleted after the first lookup";
  age();
  ASSERT_TRUE(os.MoveFile((folder + u"AAAB.mp3").c_str(), (folder + u"AAAC.mp3").c_str()));
  EXPECT_FALSE(found(u"aaab.mp3"));
  EXPECT_TRUE(found(u"aaac.mp3"));
  File reader;
  ASSERT_TRUE(reader.Open((root + u"f23\\AAAc.MP3").c_str()));
  char byte = 0;
  EXPECT_EQ(reader.Read(&byte, 1), 1u);
  EXPECT_EQ(byte, 'b') << "the renamed file is the one opened";
#ifndef _WIN32
  // Another program changes the folder behind the emulation's back.
  for (int round = 0; host && round < 3; ++round) {
    age();
    std::ofstream(*host / "AAAD.mp3") << "d";
    EXPECT_TRUE(found(u"aaad.mp3")) << "round " << round;
    age();
    std::filesystem::remove(*host / "AAAD.mp3");
    EXPECT_FALSE(found(u"aaad.mp3")) << "round " << round;
  }
#endif
}

TEST_P(WindowsBehaviourTest, AttributesTellFoldersAndReadOnlyFiles) {
  ASSERT_TRUE(test::MakeFolder(root + u"dir"));
  ASSERT_TRUE(test::WriteText(root + u"file", "x"));
  std::uint32_t attributes = 0;
  ASSERT_TRUE(os.FindEntry((root + u"dir").c_str(), &attributes));
  EXPECT_NE(attributes & platform::kAttributeDirectory, 0u);
  ASSERT_TRUE(os.FindEntry((root + u"file").c_str(), &attributes));
  EXPECT_EQ(attributes & platform::kAttributeDirectory, 0u);
  EXPECT_FALSE(os.FindEntry(root.c_str(), &attributes)) << "a drive root has no entry";
}

TEST_P(WindowsBehaviourTest, MoveRefusesAnExistingTargetAndCreateRefusesAnExistingFolder) {
  ASSERT_TRUE(test::WriteText(root + u"a", "1"));
  ASSERT_TRUE(test::WriteText(root + u"b", "2"));
  EXPECT_FALSE(os.MoveFile((root + u"a").c_str(), (root + u"b").c_str()));
  EXPECT_TRUE(os.MoveFile((root + u"a").c_str(), (root + u"c").c_str()));
  ASSERT_TRUE(test::MakeFolder(root + u"dir"));
  EXPECT_FALSE(test::MakeFolder(root + u"dir"));
  EXPECT_FALSE(test::MakeFolder(root + u"missing\\dir")) << "no parent";
}

TEST_P(WindowsBehaviourTest, SeekBeforeTheStartFailsAndKeepsThePosition) {
  ASSERT_TRUE(test::WriteText(root + u"f", "0123456789"));
  auto file = os.OpenFile((root + u"f").c_str(), Access::Read, Disposition::OpenExisting, true);
  ASSERT_NE(file, nullptr);
  std::uint32_t position = 0;
  ASSERT_TRUE(os.SetFilePointer(file, 4, platform::SeekOrigin::Begin, &position));
  EXPECT_FALSE(os.SetFilePointer(file, -5, platform::SeekOrigin::Current, &position));
  char c = 0;
  std::uint32_t n = 0;
  ASSERT_TRUE(os.ReadFile(file, &c, 1, &n));
  EXPECT_EQ(c, '4');
  os.CloseFile(file);
}

// Appending keeps what the file held and writes after it, creating a missing file; the handle is
// a writer like any other (no reader beside it) and a seek back moves where the next write goes.
TEST_P(WindowsBehaviourTest, AppendKeepsTheFileAndWritesAtItsEnd) {
  const auto path = root + u"F1028_1.ithmb";
  {
    File created;
    created.SetWriteMode(FileMode::Append);
    ASSERT_TRUE(created.Open(path.c_str())) << "a missing file is created";
    ASSERT_TRUE(created.Write("0123", 4));
  }
  {
    File appender;
    appender.SetWriteMode(FileMode::Append);
    ASSERT_TRUE(appender.Open(path.c_str()));
    EXPECT_EQ(appender.FullSize(), 4u) << "nothing truncated";
    File reader;
    EXPECT_FALSE(reader.Open(path.c_str())) << "an appender needs the file to itself";
    ASSERT_TRUE(appender.Write("45", 2));
    EXPECT_TRUE(appender.Flush());
  }
  EXPECT_EQ(test::ReadBytes(path), test::Bytes("012345"));

  auto file = os.OpenFile(path.c_str(), Access::Write, Disposition::AppendAlways, false);
  ASSERT_NE(file, nullptr);
  std::uint32_t position = 0;
  ASSERT_TRUE(os.SetFilePointer(file, 0, platform::SeekOrigin::Current, &position));
  EXPECT_EQ(position, 6u);
  ASSERT_TRUE(os.SetFilePointer(file, -2, platform::SeekOrigin::Current, &position));
  std::uint32_t written = 0;
  ASSERT_TRUE(os.WriteFile(file, "xy", 2, &written));
  os.CloseFile(file);
  EXPECT_EQ(test::ReadBytes(path), test::Bytes("0123xy"));

  EXPECT_EQ(os.OpenFile(path.c_str(), Access::Read, Disposition::AppendAlways, false), nullptr)
      << "appending needs write access";
}

TEST(WindowsDrives, DriveListIsInLetterOrderAndAskedSizeWhenShort) {
  if (!test::DriveEnv::Available('G', DriveType::Removable)) GTEST_SKIP();
  if (!test::DriveEnv::Available('H', DriveType::Fixed)) GTEST_SKIP();
  test::DriveEnv env;
  env.Mount('G', DriveType::Removable);
  env.Mount('H', DriveType::Fixed);
  auto& os = platform::Native();
  char16_t small[4] = {};
  const std::uint32_t needed = os.GetLogicalDriveStrings(4, small);
  ASSERT_GE(needed, 9u) << "at least two roots and the final terminator";
  std::vector<char16_t> list(needed + 4, u'#');
  ASSERT_EQ(os.GetLogicalDriveStrings(needed, list.data()), needed - 1);
  EXPECT_EQ(list[needed - 1], u'\0');
  EXPECT_EQ(list[needed], u'#') << "nothing written past the length given";
  std::vector<std::u16string> roots;
  for (std::size_t at = 0; at + 4 <= needed - 1; at += 4) {
    EXPECT_EQ(list[at + 3], u'\0');
    roots.emplace_back(list.data() + at, 3);
  }
  EXPECT_EQ((needed - 1) % 4, 0u);
  EXPECT_TRUE(std::is_sorted(roots.begin(), roots.end()));
  EXPECT_NE(std::find(roots.begin(), roots.end(), u"G:\\"), roots.end());
  EXPECT_NE(std::find(roots.begin(), roots.end(), u"H:\\"), roots.end());
#ifndef _WIN32
  EXPECT_EQ(roots, (std::vector<std::u16string>{u"G:\\", u"H:\\"})) << "only what was mounted";
#endif
  EXPECT_EQ(os.GetDriveType(u"G:\\"), DriveType::Removable);
  EXPECT_EQ(os.GetDriveType(u"H:\\"), DriveType::Fixed);
  EXPECT_EQ(os.GetDriveType(u"Q:\\"), DriveType::NoRootDir);
}

TEST(AnsiConversion, AsciiStaysOtherCharactersBecomeQuestionMarks) {
  auto& os = platform::Native();
  char out[8] = {};
  EXPECT_EQ(os.WideToAnsi(u"mp3", -1, out, 4), 4);
  EXPECT_STREQ(out, "mp3");
  char cut[5] = {};
  EXPECT_EQ(os.WideToAnsi(u"mpeg4", -1, cut, 4), 0) << "does not fit: failure";
  char wide[8] = {};
  // What becomes of other characters depends on the system's code page (Windows 1252 keeps the
  // e-acute, and Wine turns each half of a surrogate pair into its own '?'); the emulation's
  // code page has ASCII only.
#ifndef _WIN32
  EXPECT_EQ(os.WideToAnsi(u"\u00e9\U0001F600a", -1, wide, 8), 4);
  EXPECT_STREQ(wide, "??a") << "one '?' per character, a surrogate pair being one";
#else
  const int bytes = os.WideToAnsi(u"\u00e9\U0001F600a", -1, wide, 8);
  ASSERT_GE(bytes, 4);
  EXPECT_STREQ(wide + bytes - 2, "a") << "ASCII after other characters is kept";
#endif
}

}  // namespace
}  // namespace halyard
