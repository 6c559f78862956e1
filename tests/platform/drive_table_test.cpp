// The emulated Windows' drive table as HALYARD_EMULATED_DRIVES states it: the one parser that the
// library and the sample host both read it with.
#ifndef _WIN32
#include "platform/emulated/drive_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace halyard::platform::drive_table {
namespace {

// "E=removable:/a" for each entry, in order ("E=removable,serial=S:/a" with a serial number).
std::vector<std::string> Shown(std::string_view table) {
  std::vector<std::string> shown;
  for (const Entry& entry : Parse(table)) {
    shown.push_back(std::string(1, entry.letter) + "=" + std::string(entry.type) +
                    (entry.serial.empty() ? "" : ",serial=" + entry.serial) + ":" + entry.folder);
  }
  return shown;
}

TEST(DriveTable, ReadsEntriesAndTheDoubledSemicolonOfAFolder) {
  struct Case {
    const char* table;
    std::vector<std::string> entries;
  } cases[] = {
      {"E=removable:/a;H=fixed:/tmp/h", {"E=removable:/a", "H=fixed:/tmp/h"}},
      {"e=cdrom:/x:y", {"E=cdrom:/x:y"}},
      {"E=removable:/a;;b", {"E=removable:/a;b"}},
      {"E=removable:/a;;;F=fixed:/f", {"E=removable:/a;", "F=fixed:/f"}},
      {"E=removable:/a;;;;b;", {"E=removable:/a;;b"}},
      {"E=removable:;;x", {"E=removable:;x"}},
      {"E=removable,serial=000A27001A2B3C4D:/a;F=fixed,serial=:/f",
       {"E=removable,serial=000A27001A2B3C4D:/a", "F=fixed:/f"}},
      // Passed over: a part after the type that is not a serial number.
      {"E=removable,label=x:/a", {}},
      // Passed over: an unknown type, no folder, no letter, a letter beyond A-Z, no '='.
      {"F=floppy:/f;G=removable:;=removable:/x;1=fixed:/y;Hfixed:/z;;", {}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Shown(c.table), c.entries) << c.table;
}

TEST(DriveTable, AnEscapedFolderReadsBackWhole) {
  for (const std::string folder : {"/plain", ";", "/a;", ";/b", "/c;;d", "/e;;;"}) {
    const auto entries = Parse("E=removable:" + EscapeFolder(folder) + ";F=fixed:/f");
    ASSERT_EQ(entries.size(), 2u) << folder;
    EXPECT_EQ(entries[0].folder, folder);
    EXPECT_EQ(entries[1].folder, "/f") << folder;
  }
}

}  // namespace
}  // namespace halyard::platform::drive_table
#endif
