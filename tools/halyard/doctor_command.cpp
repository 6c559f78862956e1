// halyard doctor: looks the device over and says what is wrong, changing nothing unless --fix is
// given. It checks that iTunesDB is there and whole (and iTunesDB.bak beside it), that the
// library reads it, that every track's file is on the device, and that no file of the music
// folders is left without a track (the copy an interrupted add leaves is one). --fix puts a
// whole iTunesDB.bak back in place of a missing or cut-short iTunesDB, deletes those orphans, and
// says what it did. `halyard repair` is the short form of `halyard doctor --fix`.
//
// The library replaces iTunesDB by renaming it to iTunesDB.bak and writing a new file; a device
// unplugged or powered off in between holds no iTunesDB, or one cut short, beside the previous
// database as iTunesDB.bak.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "command.h"
#include "drives.h"
#include "json_text.h"
#include "result_text.h"

namespace halyard::tool {
namespace {

namespace fs = std::filesystem;

constexpr char16_t kDatabase[] = u"iPod_Control\\iTunes\\iTunesDB";
constexpr char16_t kBackup[] = u"iPod_Control\\iTunes\\iTunesDB.bak";
constexpr char16_t kMusic[] = u"iPod_Control\\Music";

enum class FileState { Whole, Missing, CutShort };

const char* StateName(FileState state) {
  switch (state) {
    case FileState::Whole:
      return "whole";
    case FileState::Missing:
      return "missing";
    case FileState::CutShort:
      return "cut short";
  }
  return "?";
}

// Whole: it begins with the database header's tag and is as long as the header's length field.
FileState DatabaseState(const fs::path& path) {
  std::error_code error;
  if (!fs::is_regular_file(path, error)) return FileState::Missing;
  const auto size = fs::file_size(path, error);
  std::ifstream file(path, std::ios::binary);
  std::array<unsigned char, 12> header{};
  if (error || !file.read(reinterpret_cast<char*>(header.data()), header.size())) {
    return FileState::CutShort;
  }
  const std::uint32_t length =
      static_cast<std::uint32_t>(header[8]) | static_cast<std::uint32_t>(header[9]) << 8 |
      static_cast<std::uint32_t>(header[10]) << 16 | static_cast<std::uint32_t>(header[11]) << 24;
  return std::memcmp(header.data(), "mhbd", 4) == 0 && length == size ? FileState::Whole
                                                                      : FileState::CutShort;
}

std::string Folded(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return text;
}

// A path below the drive root, as Windows matches it: "IPOD_CONTROL\MUSIC\F23\AAAA.MP3".
std::string Key(std::string below) {
  std::replace(below.begin(), below.end(), '/', '\\');
  while (!below.empty() && below.front() == '\\') below.erase(0, 1);
  return Folded(below);
}

struct Findings {
  FileState database = FileState::Missing;
  FileState backup = FileState::Missing;
  bool readable = false;  // the library lists the tracks of a whole database
  std::int32_t tracks = 0;
  std::vector<std::string> missingFiles;  // device paths of tracks whose file is not there
  std::vector<std::pair<fs::path, std::string>> orphans;  // files no track names: where they are
                                                          // here, and their device paths
  std::vector<std::string> fixed;
  std::vector<std::string> notFixed;

  bool Healthy() const {
    return database == FileState::Whole && readable && missingFiles.empty() && orphans.empty();
  }
};

// A file below the music folders: where it is here, its device path, and that path's key.
struct MusicFile {
  fs::path file;
  std::string devicePath;  // E:\iPod_Control\Music\F23\AAAA.mp3
  std::string key;

  bool operator<(const MusicFile& other) const { return key < other.key; }
};

std::vector<MusicFile> MusicFiles(const fs::path& music, const std::string& root) {
  std::vector<MusicFile> files;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(music, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (!it->is_regular_file(error)) continue;
    std::string below = fs::relative(it->path(), music, error).generic_string();
    std::replace(below.begin(), below.end(), '/', '\\');
    files.push_back(
        {it->path(), root + "iPod_Control\\Music\\" + below, Key("iPod_Control\\Music\\" + below)});
  }
  std::sort(files.begin(), files.end());
  return files;
}

void PrintJsonList(const char* name, const std::vector<std::string>& items, bool last) {
  std::printf(" \"%s\": [", name);
  for (std::size_t i = 0; i < items.size(); ++i) {
    std::printf("%s%s", i == 0 ? "" : ", ", JsonString(items[i]).c_str());
  }
  std::printf("]%s\n", last ? "}" : ",");
}

void Report(const Findings& found, bool fix, bool json) {
  std::vector<std::string> orphans;
  for (const auto& orphan : found.orphans) orphans.push_back(orphan.second);
  if (json) {
    std::printf("{\"database\": %s, \"backup\": %s, \"readable\": %s, \"tracks\": %d,\n",
                JsonString(StateName(found.database)).c_str(),
                JsonString(StateName(found.backup)).c_str(), found.readable ? "true" : "false",
                found.tracks);
    PrintJsonList("missingFiles", found.missingFiles, false);
    PrintJsonList("orphans", orphans, false);
    PrintJsonList("fixed", found.fixed, false);
    PrintJsonList("notFixed", found.notFixed, false);
    std::printf(" \"healthy\": %s}\n", found.Healthy() ? "true" : "false");
    return;
  }
  for (const auto& done : found.fixed) std::printf("fixed: %s\n", done.c_str());
  std::printf("iTunesDB: %s%s; iTunesDB.bak: %s\n", StateName(found.database),
              found.database == FileState::Whole && !found.readable
                  ? ", but the library cannot read it (damaged)"
                  : "",
              StateName(found.backup));
  if (found.database == FileState::Whole) {
    std::printf("%d track%s, %zu with no file on the device\n", found.tracks,
                found.tracks == 1 ? "" : "s", found.missingFiles.size());
    for (const auto& path : found.missingFiles) std::printf("  missing: %s\n", path.c_str());
    std::printf("%zu file%s in the music folders that no track names\n", orphans.size(),
                orphans.size() == 1 ? "" : "s");
    for (const auto& path : orphans) std::printf("  orphan: %s\n", path.c_str());
  }
  if (found.Healthy()) {
    std::printf("the device is healthy: nothing to repair\n");
  } else if (!fix) {
    if (found.database != FileState::Whole && found.backup == FileState::Whole) {
      std::printf("'halyard doctor --fix' puts iTunesDB.bak back in its place\n");
    }
    if (!found.orphans.empty()) std::printf("'halyard doctor --fix' deletes the orphans\n");
  }
}

int Doctor(Args& args) {
  const bool fix = args.Flag("--fix");
  const bool json = args.Flag("--json");
  const auto drive = DriveArgument(args);
  if (const int status = RefuseUntaken(args)) return status;
  if (!args.Positional().empty()) return UsageError("doctor takes no file or identifier");
  std::u16string root(drive.begin(), drive.end());
  if (root.empty()) {
    const auto device = FindDevice();
    if (!device) return Fail("no device found (no removable drive holds iPod_Control\\iTunes)");
    root = device->root;
  }
  const auto database = HostPath(root, kDatabase);
  const auto backup = HostPath(root, kBackup);
  const auto music = HostPath(root, kMusic);
  if (!database || !backup || !music) return Fail("no device found (no drive has that root)");

  Findings found;
  found.database = DatabaseState(*database);
  found.backup = DatabaseState(*backup);
  if (fix && found.database != FileState::Whole) {
    if (found.backup != FileState::Whole) {
      found.notFixed.push_back(
          std::string("iTunesDB is ") + StateName(found.database) + " and there is no " +
          (found.backup == FileState::Missing ? "iTunesDB.bak" : "whole iTunesDB.bak") +
          " to put back; 'halyard init --force' makes a blank database");
    } else {
      // What is left of a cut-off write goes; the backup takes its place.
      std::error_code error;
      fs::remove(*database, error);
      fs::rename(*backup, *database, error);
      if (error) {
        found.notFixed.push_back("cannot put iTunesDB.bak back as iTunesDB: " + error.message());
      } else {
        found.fixed.push_back(std::string("put iTunesDB.bak back in place of the ") +
                              StateName(found.database) + " iTunesDB");
        found.database = FileState::Whole;
        found.backup = FileState::Missing;
      }
    }
  }

  // The tracks as KvListTracks reads them from the database; only a whole database is read for
  // them, as one cut short would make every later file look like an orphan.
  const std::basic_string<QoChar> qoRoot(root.begin(), root.end());
  std::vector<TrackDetails> entries;
  if (found.database == FileState::Whole) {
    const int32_t count = KvListTracks(qoRoot.c_str(), nullptr, 0, nullptr);
    if (count >= 0) {
      entries.resize(static_cast<std::size_t>(count) + 1);
      entries[0].structSize = sizeof(TrackDetails);
      const int32_t listed = KvListTracks(qoRoot.c_str(), entries.data(),
                                          static_cast<int32_t>(entries.size()), nullptr);
      found.readable = listed >= 0;
      entries.resize(listed < 0 ? 0 : static_cast<std::size_t>(listed));
      found.tracks = static_cast<std::int32_t>(entries.size());
    }
  }
  if (found.readable) {
    const auto files = MusicFiles(*music, FromQo(qoRoot.c_str()));
    std::vector<std::string> named;
    for (const auto& entry : entries) {
      std::string path = FromQo(entry.devicePath);
      const std::size_t colon = path.find(":\\");
      named.push_back(Key(colon == std::string::npos ? path : path.substr(colon + 2)));
      const bool present = std::any_of(files.begin(), files.end(), [&](const MusicFile& file) {
        return file.key == named.back();
      });
      if (!present) found.missingFiles.push_back(path);
    }
    std::sort(named.begin(), named.end());
    for (const MusicFile& file : files) {
      if (!std::binary_search(named.begin(), named.end(), file.key)) {
        found.orphans.emplace_back(file.file, file.devicePath);
      }
    }
  }
  if (fix) {
    std::vector<std::pair<fs::path, std::string>> kept;
    for (const auto& orphan : found.orphans) {
      std::error_code error;
      if (fs::remove(orphan.first, error)) {
        found.fixed.push_back("deleted " + orphan.second + ", which no track names");
      } else {
        found.notFixed.push_back("cannot delete " + orphan.second + ": " + error.message());
        kept.push_back(orphan);
      }
    }
    found.orphans = kept;
  }

  Report(found, fix, json);
  for (const auto& problem : found.notFixed) Fail(problem);
  return found.Healthy() ? 0 : 1;
}

int Repair(Args& args) {
  args.Add("--fix");
  return Doctor(args);
}

}  // namespace

HALYARD_COMMAND(doctor, "doctor", "doctor [--fix] [--json] [--drive E:\\]",
                "check the database, its backup and the track files; --fix repairs what it can",
                Doctor);
HALYARD_COMMAND(repair, "repair", "repair [--json] [--drive E:\\]",
                "the short form of doctor --fix", Repair);

}  // namespace halyard::tool
