// halyard doctor: looks the device over and says what is wrong, changing nothing unless --fix is
// given. It checks that iTunesDB is there and whole (and iTunesDB.bak beside it), that the
// library reads it, that every track's file is on the device, and that no file of the music
// folders is left without a track (the copy an interrupted add leaves is one). --fix puts a
// whole iTunesDB.bak back in place of a missing, cut-short or damaged iTunesDB; with no such
// backup it makes a blank database. Either way the files no track names go back in with their
// own tags, through KvAddTrack, which enters a file of the music folders where it is; only what
// the library does not take as media (a partial copy) is deleted, and no database is ever
// deleted, only kept aside as iTunesDB.damaged. `halyard repair` is the short form of `halyard
// doctor --fix`.
//
// The library replaces iTunesDB by renaming it to iTunesDB.bak and writing a new file; a device
// unplugged or powered off in between holds no iTunesDB, or one cut short, beside the previous
// database as iTunesDB.bak.
//
// On a shuffle, which plays from iTunesSD, the doctor also checks that iTunesSD names the
// database's tracks in its order; --fix has the library write it again from the database (every
// rewrite on a shuffle does: the doctor asks for one that changes nothing, the master playlist
// renamed to its own name).
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "command.h"
#include "drives.h"
#include "itunes_sd_paths.h"
#include "json_text.h"
#include "kept_database.h"
#include "result_text.h"

namespace halyard::tool {
namespace {

namespace fs = std::filesystem;

constexpr char16_t kDatabase[] = u"iPod_Control\\iTunes\\iTunesDB";
constexpr char16_t kBackup[] = u"iPod_Control\\iTunes\\iTunesDB.bak";
constexpr char16_t kMusic[] = u"iPod_Control\\Music";
constexpr char16_t kItunesSd[] = u"iPod_Control\\iTunes\\iTunesSD";
// Far beyond a shuffle's 558 bytes for each of its few thousand tracks.
constexpr std::size_t kItunesSdLimit = 64u << 20;
constexpr std::uint32_t kShuffleFamily = 4;

enum class FileState { Whole, Missing, CutShort };

// A shuffle's iTunesSD beside a database the library reads.
enum class SdState { NotAShuffle, InStep, Missing, Unreadable, OutOfStep };

const char* SdStateName(SdState state) {
  switch (state) {
    case SdState::NotAShuffle:
      return "not a shuffle";
    case SdState::InStep:
      return "in step with the database";
    case SdState::Missing:
      return "missing";
    case SdState::Unreadable:
      return "does not read";
    case SdState::OutOfStep:
      return "does not match the database";
  }
  return "?";
}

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

// A file below the music folders: where it is here, its device path, and that path's key.
struct MusicFile {
  fs::path file;
  std::string devicePath;  // E:\iPod_Control\Music\F23\AAAA.mp3
  std::string key;
  bool numberedFolder = false;  // directly in one of F00 to F99

  bool operator<(const MusicFile& other) const { return key < other.key; }
};

struct Findings {
  FileState database = FileState::Missing;
  FileState backup = FileState::Missing;
  bool readable = false;  // the library lists the tracks of a whole database
  std::int32_t tracks = 0;
  std::vector<std::string> missingFiles;  // device paths of tracks whose file is not there
  std::vector<MusicFile> orphans;         // files no track names
  std::size_t musicFiles = 0;             // every file of the music folders
  bool rebuildable = false;               // missing, cut short or damaged
  SdState itunesSd = SdState::NotAShuffle;
  std::vector<std::string> fixed;
  std::vector<std::string> notFixed;

  bool Healthy() const {
    return database == FileState::Whole && readable && missingFiles.empty() && orphans.empty() &&
           (itunesSd == SdState::NotAShuffle || itunesSd == SdState::InStep);
  }
};

// "F07\AAAA.mp3": a file right in a numbered music folder, the letter in either case.
bool InNumberedFolder(std::string_view below) {
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  return below.size() > 4 && (below[0] == 'F' || below[0] == 'f') && digit(below[1]) &&
         digit(below[2]) && below[3] == '\\' && below.find('\\', 4) == std::string_view::npos;
}

std::vector<MusicFile> MusicFiles(const fs::path& music, const std::string& root) {
  std::vector<MusicFile> files;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(music, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    // A link's file lies elsewhere, maybe off the device: it is nobody's orphan to delete.
    if (it->is_symlink(error) || !it->is_regular_file(error)) continue;
    std::string below = fs::relative(it->path(), music, error).generic_string();
    std::replace(below.begin(), below.end(), '/', '\\');
    files.push_back({it->path(), root + "iPod_Control\\Music\\" + below,
                     Key("iPod_Control\\Music\\" + below), InNumberedFolder(below)});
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
  for (const auto& orphan : found.orphans) orphans.push_back(orphan.devicePath);
  if (json) {
    std::printf("{\"database\": %s, \"backup\": %s, \"readable\": %s, \"tracks\": %d,\n",
                JsonString(StateName(found.database)).c_str(),
                JsonString(StateName(found.backup)).c_str(), found.readable ? "true" : "false",
                found.tracks);
    PrintJsonList("missingFiles", found.missingFiles, false);
    PrintJsonList("orphans", orphans, false);
    PrintJsonList("fixed", found.fixed, false);
    PrintJsonList("notFixed", found.notFixed, false);
    std::printf(" \"itunesSd\": %s,\n", JsonString(SdStateName(found.itunesSd)).c_str());
    std::printf(" \"healthy\": %s}\n", found.Healthy() ? "true" : "false");
    return;
  }
  for (const auto& done : found.fixed) std::printf("fixed: %s\n", done.c_str());
  std::printf("iTunesDB: %s%s; iTunesDB.bak: %s\n", StateName(found.database),
              found.database == FileState::Whole && !found.readable
                  ? ", but the library cannot read it (damaged)"
                  : "",
              StateName(found.backup));
  if (found.readable) {
    std::printf("%d track%s, %zu with no file on the device\n", found.tracks,
                found.tracks == 1 ? "" : "s", found.missingFiles.size());
    for (const auto& path : found.missingFiles) std::printf("  missing: %s\n", path.c_str());
    std::printf("%zu file%s in the music folders that no track names\n", orphans.size(),
                orphans.size() == 1 ? "" : "s");
    for (const auto& path : orphans) std::printf("  orphan: %s\n", path.c_str());
    if (found.itunesSd != SdState::NotAShuffle) {
      std::printf("iTunesSD: %s\n", SdStateName(found.itunesSd));
    }
  } else {
    std::printf("%zu file%s in the music folders\n", found.musicFiles,
                found.musicFiles == 1 ? "" : "s");
  }
  if (found.Healthy()) {
    std::printf("the device is healthy: nothing to repair\n");
  } else if (!fix) {
    if (!found.readable && found.rebuildable && found.backup == FileState::Whole) {
      std::printf("'halyard doctor --fix' puts iTunesDB.bak back in its place\n");
    } else if (!found.readable && found.rebuildable) {
      std::printf(
          "'halyard doctor --fix' %smakes a blank database and adds the files of the music "
          "folders back to it with their own tags\n",
          found.database == FileState::Missing ? "" : "keeps iTunesDB as iTunesDB.damaged, ");
    }
    if (!found.orphans.empty()) {
      std::printf(
          "'halyard doctor --fix' adds the orphans back as tracks with their own tags and "
          "deletes those that are not media files (partial copies)\n");
    }
    if (found.itunesSd != SdState::NotAShuffle && found.itunesSd != SdState::InStep) {
      std::printf(
          "'halyard doctor --fix' has the library write iTunesSD again from the database\n");
    }
  }
}

// The tracks as KvListTracks reads them into `entries`: their count, or the listing's negative
// result.
std::int32_t ListAll(const std::basic_string<QoChar>& root, std::vector<TrackDetails>& entries) {
  entries.clear();
  const std::int32_t count = KvListTracks(root.c_str(), nullptr, 0, nullptr);
  if (count < 0) return count;
  // One more than counted: a listing that fills them all says the count is still right.
  entries.resize(static_cast<std::size_t>(count) + 1);
  entries[0].structSize = sizeof(TrackDetails);
  const std::int32_t listed = KvListTracks(root.c_str(), entries.data(),
                                           static_cast<std::int32_t>(entries.size()), nullptr);
  entries.resize(listed < 0 ? 0 : static_cast<std::size_t>(listed));
  return listed;
}

// Makes a readable database of one that is missing, cut short or damaged: iTunesDB.bak when it
// is whole, else a blank database that the files are added back to. Whatever was there is kept
// aside, never deleted. True when a database was put in place.
bool PutDatabaseBack(const std::basic_string<QoChar>& root, const fs::path& database,
                     const fs::path& backup, Findings& found) {
  std::error_code error;
  if (found.backup == FileState::Whole) {
    if (found.database != FileState::Missing) {
      std::string why;
      const auto kept = KeepAsDamaged(database, why);
      if (!kept) {
        found.notFixed.push_back(why);
        return false;
      }
      found.fixed.push_back("kept the " + std::string(StateName(found.database)) + " iTunesDB as " +
                            kept->filename().string());
    }
    fs::rename(backup, database, error);
    if (error) {
      found.notFixed.push_back("cannot put iTunesDB.bak back as iTunesDB: " + error.message());
      return false;
    }
    found.fixed.push_back("put iTunesDB.bak back in place of the " +
                          std::string(StateName(found.database)) + " iTunesDB");
    found.database = FileState::Whole;
    found.backup = FileState::Missing;
    return true;
  }
  const BlankDatabaseOutcome put = PutBlankDatabase(database, root, {});
  for (const auto& kept : put.keptAs) {
    found.fixed.push_back("kept the old database as " + kept.filename().string());
  }
  if (!put.written) {
    found.notFixed.push_back("cannot make a blank database: " + put.error);
    return false;
  }
  found.fixed.push_back("made a blank iTunesDB; the files of the music folders go back into it");
  found.database = FileState::Whole;
  found.backup = FileState::Missing;
  return true;
}

// True when the file opens for reading: one that does not is no proof of a partial copy.
bool Opens(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return file.is_open();
}

// The orphans of the numbered music folders go back into the database with their own tags
// (KvAddTrack enters a file of those folders where it is); a file the library does not take as
// media is what an interrupted copy leaves, and is deleted. Any other is kept.
void TakeOrphansBack(const std::basic_string<QoChar>& root, Findings& found) {
  std::vector<MusicFile> kept;
  for (const MusicFile& orphan : found.orphans) {
    if (!orphan.numberedFolder) {
      found.notFixed.push_back("kept " + orphan.devicePath +
                               ": it is not in a music folder F00 to F99, where the device "
                               "keeps its files");
      kept.push_back(orphan);
      continue;
    }
    TrackDetails added{};
    added.structSize = sizeof added;
    const std::int32_t result = KvAddTrack(ToQo(orphan.devicePath).c_str(), nullptr, root.c_str(),
                                           &added, nullptr, nullptr);
    if (result == 0) {
      found.fixed.push_back("added " + orphan.devicePath + " back as track " +
                            std::to_string(added.trackId) + " (" + FromQo(added.title) + ")");
      ++found.tracks;
      continue;
    }
    std::error_code error;
    if (result == QO_RESULT_NOT_MEDIA && Opens(orphan.file)) {
      if (fs::remove(orphan.file, error)) {
        found.fixed.push_back("deleted " + orphan.devicePath +
                              ", which no track names and is not a media file (a partial copy)");
        continue;
      }
      found.notFixed.push_back("cannot delete " + orphan.devicePath + ": " + error.message());
    } else {
      found.notFixed.push_back("cannot add " + orphan.devicePath +
                               " back: " + ExportName(Export::AddTrack) + " returned " +
                               std::to_string(result) + " (" +
                               ResultMeaning(Export::AddTrack, result) + ")");
    }
    kept.push_back(orphan);
  }
  found.orphans = kept;
}

// A shuffle as the library takes one: the model it states, else (no model known) a device that
// holds an iTunesSD. None for another device; else the form its generation reads (0 when the
// generation is not known).
std::optional<int> ShuffleForm(const std::basic_string<QoChar>& root,
                               const std::u16string& hostRoot) {
  DeviceInfo info{};
  info.structSize = sizeof info;
  if (KvGetDeviceInfo(root.c_str(), &info) != 0) return std::nullopt;
  if (info.family == kShuffleFamily || info.signature == QO_SIGNATURE_SHUFFLE) {
    if (info.generation == 1 || info.generation == 2) return 1;
    if (info.generation == 3 || info.generation == 4) return 2;
    return 0;
  }
  std::error_code error;
  const auto path = HostPath(hostRoot, kItunesSd);
  if (info.family == 0 && path && fs::is_regular_file(*path, error)) return 0;
  return std::nullopt;
}

// Whether iTunesSD is of the `form` the device reads (0: either) and names the listed tracks, in
// their order.
SdState CheckItunesSd(const std::u16string& hostRoot, int form,
                      const std::vector<TrackDetails>& entries) {
  const auto path = HostPath(hostRoot, kItunesSd);
  std::error_code error;
  if (!path || !fs::is_regular_file(*path, error)) return SdState::Missing;
  std::ifstream file(*path, std::ios::binary);
  std::string bytes(kItunesSdLimit, '\0');
  file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(file.gcount(), 0)));
  const auto listing = ItunesSdPaths(bytes);
  if (!listing) return SdState::Unreadable;
  const auto& paths = listing->paths;
  if ((form != 0 && listing->form != form) || paths.size() != entries.size()) {
    return SdState::OutOfStep;
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // "E:\iPod_Control\Music\F00\A.mp3" names "/iPod_Control/Music/F00/A.mp3".
    std::string expected = FromQo(entries[i].devicePath);
    const std::size_t colon = expected.find(":\\");
    if (colon != std::string::npos) expected.erase(0, colon + 1);
    std::replace(expected.begin(), expected.end(), '\\', '/');
    if (paths[i] != expected) return SdState::OutOfStep;
  }
  return SdState::InStep;
}

// Has the library rewrite the database as it is, which writes iTunesSD from it: the master
// playlist renamed to its own name.
void WriteItunesSdAgain(const std::basic_string<QoChar>& root, Findings& found) {
  const std::int32_t count = KvListPlaylists(root.c_str(), nullptr, 0);
  std::vector<PlaylistDetails> lists(count > 0 ? static_cast<std::size_t>(count) : 1);
  lists[0].structSize = sizeof(PlaylistDetails);
  const std::int32_t listed =
      count > 0 ? KvListPlaylists(root.c_str(), lists.data(), count) : count;
  for (std::int32_t i = 0; i < listed; ++i) {
    if (lists[static_cast<std::size_t>(i)].kind != QO_PLAYLIST_MASTER) continue;
    const PlaylistDetails& master = lists[static_cast<std::size_t>(i)];
    const std::int32_t result =
        KvUpdatePlaylist(root.c_str(), master.playlistId, master.name, nullptr, -1, nullptr);
    if (result == 0) {
      found.fixed.push_back("had the library write iTunesSD again from the database");
    } else {
      found.notFixed.push_back("cannot write iTunesSD again: KvUpdatePlaylist returned " +
                               std::to_string(result));
    }
    return;
  }
  found.notFixed.push_back("cannot write iTunesSD again: the database lists no master playlist");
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
  // What the doctor renames and deletes must lie on the device: not through a linked folder.
  const std::pair<const char16_t*, const char*> kFolders[] = {
      {u"iPod_Control", "iPod_Control"},
      {u"iPod_Control\\iTunes", "iPod_Control\\iTunes"},
      {kMusic, "iPod_Control\\Music"}};
  for (const auto& [folder, name] : kFolders) {
    std::error_code error;
    const auto host = HostPath(root, folder);
    if (host && fs::is_symlink(*host, error)) {
      return Fail(std::string(name) +
                  " is a link to a folder elsewhere; the doctor leaves it alone");
    }
  }
  const std::basic_string<QoChar> qoRoot(root.begin(), root.end());

  Findings found;
  found.database = DatabaseState(*database);
  found.backup = DatabaseState(*backup);
  // Only a whole database is read for the tracks, as one cut short would make every later file
  // look like an orphan.
  std::vector<TrackDetails> entries;
  std::int32_t listed = found.database == FileState::Whole ? ListAll(qoRoot, entries) : -1;
  found.readable = listed >= 0;
  // Missing, cut short or damaged; a database that does not read for another reason (it does
  // not open) is left alone.
  found.rebuildable = found.database != FileState::Whole || listed == QO_LIST_DAMAGED;
  if (fix && found.rebuildable) {
    if (PutDatabaseBack(qoRoot, *database, *backup, found)) {
      listed = ListAll(qoRoot, entries);
      found.readable = listed >= 0;
      if (!found.readable) {
        found.notFixed.push_back(
            "the library cannot read the database put back (KvListTracks returned " +
            std::to_string(listed) + ")");
      }
    }
  } else if (fix && !found.readable) {
    found.notFixed.push_back("the library cannot read iTunesDB (KvListTracks returned " +
                             std::to_string(listed) + "), and it is not damaged: left as it is");
  }
  found.tracks = static_cast<std::int32_t>(entries.size());

  const auto files = MusicFiles(*music, FromQo(qoRoot.c_str()));
  found.musicFiles = files.size();
  if (found.readable) {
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
      if (!std::binary_search(named.begin(), named.end(), file.key)) found.orphans.push_back(file);
    }
  }
  if (fix && found.readable) TakeOrphansBack(qoRoot, found);
  const auto form = found.readable ? ShuffleForm(qoRoot, root) : std::nullopt;
  if (form) {
    // After the orphans went back: every add wrote iTunesSD anew.
    if (ListAll(qoRoot, entries) >= 0) found.itunesSd = CheckItunesSd(root, *form, entries);
    if (fix && found.itunesSd != SdState::InStep) {
      WriteItunesSdAgain(qoRoot, found);
      if (ListAll(qoRoot, entries) >= 0) found.itunesSd = CheckItunesSd(root, *form, entries);
    }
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
