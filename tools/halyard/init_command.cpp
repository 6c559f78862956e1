// halyard init DIR: sets up a blank device through KvInitDevice, as a freshly restored device
// holds it: iPod_Control\iTunes\iTunesDB with no tracks and the master playlist alone, and the
// music folders of its model. DIR is a folder made the drive E: of the emulated Windows on Linux,
// and the device's drive (E:\) on Windows. A device that holds a database already is refused;
// --force keeps that database aside and never deletes it.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "command.h"
#include "json_text.h"
#include "kept_database.h"
#include "result_text.h"
#ifndef _WIN32
#include "drive_table.h"
#endif

namespace halyard::tool {
namespace {

namespace fs = std::filesystem;

// The drive KvInitDevice is given for DIR; empty, after saying why, when there is none.
std::basic_string<QoChar> DriveOf(const std::string& given, const fs::path& root) {
#ifdef _WIN32
  (void)root;
  return ToQo(given);
#else
  (void)given;
  // The emulated Windows reads its drive table once, at the library's first call.
  std::error_code ec;
  const std::string table =
      "E=removable:" + platform::drive_table::EscapeFolder(fs::absolute(root, ec).string());
  if (ec || setenv("HALYARD_EMULATED_DRIVES", table.c_str(), 1) != 0) {
    Fail("cannot name '" + root.string() + "' as drive E:");
    return {};
  }
  return ToQo("E:\\");
#endif
}

// The music folders F00... that the library made or kept.
int CountMusicFolders(const fs::path& music) {
  int count = 0;
  std::error_code ec;
  for (fs::directory_iterator it(music, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (name.size() == 3 && (name[0] == 'F' || name[0] == 'f') && digit(name[1]) &&
        digit(name[2]) && it->is_directory(ec)) {
      ++count;
    }
  }
  return count;
}

int Init(Args& args) {
  const bool force = args.Flag("--force");
  const bool json = args.Flag("--json");
  const std::string name = args.Option("--name");
  if (const int status = RefuseUntaken(args)) return status;
  if (args.Positional().size() != 1) return UsageError("init needs one folder");
#ifdef _WIN32
  // The library takes a drive's root; a longer path is no drive.
  if (args.Positional()[0].size() > 9) {
    return Fail("on Windows init takes the device's drive, such as E:\\");
  }
#endif
  // On Windows the argument arrives in the ANSI code page, which the path type converts from.
  const std::string given = args.Positional()[0];
  const fs::path root(given);
  const fs::path itunes = root / "iPod_Control" / "iTunes";
  const fs::path music = root / "iPod_Control" / "Music";
  const fs::path database = itunes / "iTunesDB";

  // A backup alone is a database too: an interrupted rewrite leaves the previous one so.
  std::error_code error;
  for (const char* file : {"iTunesDB", "iTunesDB.bak"}) {
    const fs::path existing = itunes / file;
    if (!force && fs::exists(fs::symlink_status(existing, error))) {
      return Fail("'" + existing.string() +
                  "' exists: this folder holds a device already ('halyard doctor --fix' repairs "
                  "its database; --force keeps it as " +
                  file + ".damaged and makes a blank one)");
    }
  }
  // The library sets up a drive that holds the device's folder.
  fs::create_directories(root / "iPod_Control", error);
  if (error)
    return Fail("cannot create '" + (root / "iPod_Control").string() + "': " + error.message());
  const std::basic_string<QoChar> drive = DriveOf(given, root);
  if (drive.empty()) return 1;

  const BlankDatabaseOutcome put = PutBlankDatabase(database, drive, ToQo(name));
  if (!put.written) {
    if (put.result != QO_RESULT_OK) return FailWithResult(Export::InitDevice, put.result, "init");
    return Fail(put.error);
  }
  const auto size = fs::file_size(database, error);
  const int folders = CountMusicFolders(music);

  if (json) {
    std::string kept;
    for (const auto& path : put.keptAs) {
      kept += (kept.empty() ? "" : ", ") + JsonString(path.string());
    }
    std::printf("{\"device\": %s, \"database\": %s, \"databaseBytes\": %" PRIu64
                ", \"music\": %s, "
                "\"musicFolders\": %d, \"kept\": [%s]}\n",
                JsonString(root.string()).c_str(), JsonString(database.string()).c_str(),
                static_cast<std::uint64_t>(error ? 0 : size), JsonString(music.string()).c_str(),
                folders, kept.c_str());
    return 0;
  }
  std::printf("made a blank device in %s\n", root.string().c_str());
  std::printf("  %s (%" PRIu64 " bytes: no tracks, the master playlist)\n",
              database.string().c_str(), static_cast<std::uint64_t>(error ? 0 : size));
  std::printf("  %s (%d music folders)\n", music.string().c_str(), folders);
  for (const auto& path : put.keptAs) {
    std::printf("  kept the old database as %s\n", path.string().c_str());
  }
  return 0;
}

}  // namespace

HALYARD_COMMAND(init, "init", "init DIR [--name NAME] [--force] [--json]",
                "set up a blank device in DIR (a database, its master playlist named NAME, and "
                "the music folders)",
                Init);

}  // namespace halyard::tool
