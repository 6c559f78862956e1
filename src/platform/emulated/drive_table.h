// The drive table of the emulated Windows as HALYARD_EMULATED_DRIVES states it, read the same way
// by the library and by the sample host (which includes this file):
// "E=removable:/home/me/ipod;H=fixed:/tmp/h". Entries are separated by ';'. A ';' that belongs
// to a folder is written twice, so "E=removable:/a;;b" is the folder "/a;b" and
// "E=removable:/a;;;F=fixed:/f" the folder "/a;" followed by F:. An entry is a letter (either
// case), '=', one of the types removable, fixed, remote, cdrom, ramdisk (perhaps followed by
// ",serial=" and the serial number of the drive's disk), ':' and a folder that is not empty (it
// may hold ':'); an entry of any other form is passed over.
#pragma once

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace halyard::platform::drive_table {

inline constexpr std::array<std::string_view, 5> kTypes = {"removable", "fixed", "remote", "cdrom",
                                                           "ramdisk"};

struct Entry {
  char letter = 0;        // 'A' to 'Z'
  std::string_view type;  // one of kTypes
  std::string folder;     // its ";;" read as ';'
  std::string serial;     // of the drive's disk; empty when the entry states none
};

// The entries in the order the table gives them; a later entry for a letter is meant to replace
// an earlier one.
inline std::vector<Entry> Parse(std::string_view table) {
  std::vector<std::string> texts(1);
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (table[i] != ';') {
      texts.back() += table[i];
    } else if (i + 1 < table.size() && table[i + 1] == ';') {
      texts.back() += ';';
      ++i;
    } else {
      texts.emplace_back();
    }
  }
  std::vector<Entry> entries;
  for (const std::string& text : texts) {
    const std::string_view entry = text;
    const std::size_t colon = entry.find(':');
    if (entry.size() < 3 || entry[1] != '=' || colon == std::string_view::npos) continue;
    char letter = entry[0];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    std::string_view typeName = entry.substr(2, colon - 2);
    std::string_view serial;
    if (const std::size_t comma = typeName.find(','); comma != std::string_view::npos) {
      constexpr std::string_view kSerial = "serial=";
      const std::string_view part = typeName.substr(comma + 1);
      if (part.substr(0, kSerial.size()) != kSerial) continue;
      serial = part.substr(kSerial.size());
      typeName = typeName.substr(0, comma);
    }
    const auto type = std::find(kTypes.begin(), kTypes.end(), typeName);
    const std::string_view folder = entry.substr(colon + 1);
    if (letter < 'A' || letter > 'Z' || type == kTypes.end() || folder.empty()) continue;
    entries.push_back({letter, *type, std::string(folder), std::string(serial)});
  }
  return entries;
}

// `folder` as an entry of the table writes it: each ';' doubled.
inline std::string EscapeFolder(std::string_view folder) {
  std::string escaped;
  for (const char c : folder) {
    escaped += c;
    if (c == ';') escaped += ';';
  }
  return escaped;
}

}  // namespace halyard::platform::drive_table
