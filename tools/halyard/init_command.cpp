// halyard init DIR: makes a blank device folder to try the library on, as a freshly restored
// device holds it: iPod_Control\iTunes\iTunesDB with no tracks and the master playlist alone,
// and the music folder iPod_Control\Music\F23 that the add operation copies into. A folder that
// holds a database already is refused; --force keeps that database aside and never deletes it.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "blank_database.h"
#include "command.h"
#include "json_text.h"

namespace halyard::tool {
namespace {

int Init(Args& args) {
  const bool force = args.Flag("--force");
  const bool json = args.Flag("--json");
  if (const int status = RefuseUntaken(args)) return status;
  if (args.Positional().size() != 1) return UsageError("init needs one folder");
  // On Windows the argument arrives in the ANSI code page, which the path type converts from.
  const std::filesystem::path root(args.Positional()[0]);
  const std::filesystem::path itunes = root / "iPod_Control" / "iTunes";
  const std::filesystem::path music = root / "iPod_Control" / "Music" / "F23";
  const std::filesystem::path database = itunes / "iTunesDB";

  // A backup alone is a database too: an interrupted rewrite leaves the previous one so.
  std::error_code error;
  for (const char* name : {"iTunesDB", "iTunesDB.bak"}) {
    const std::filesystem::path existing = itunes / name;
    if (!force && std::filesystem::exists(std::filesystem::symlink_status(existing, error))) {
      return Fail("'" + existing.string() +
                  "' exists: this folder holds a device already ('halyard doctor --fix' repairs "
                  "its database; --force keeps it as " +
                  name + ".damaged and makes a blank one)");
    }
  }
  for (const auto& folder : {itunes, music}) {
    std::filesystem::create_directories(folder, error);
    if (error) return Fail("cannot create '" + folder.string() + "': " + error.message());
  }

  const BlankDatabaseOutcome put = PutBlankDatabase(database);
  if (!put.written) return Fail(put.error);
  const std::size_t size = BlankDatabase().size();

  if (json) {
    std::string kept;
    for (const auto& path : put.keptAs) {
      kept += (kept.empty() ? "" : ", ") + JsonString(path.string());
    }
    std::printf(
        "{\"device\": %s, \"database\": %s, \"databaseBytes\": %zu, \"music\": %s, "
        "\"kept\": [%s]}\n",
        JsonString(root.string()).c_str(), JsonString(database.string()).c_str(), size,
        JsonString(music.string()).c_str(), kept.c_str());
    return 0;
  }
  std::printf("made a blank device in %s\n", root.string().c_str());
  std::printf("  %s (%zu bytes: no tracks, the master playlist)\n", database.string().c_str(),
              size);
  std::printf("  %s\n", music.string().c_str());
  for (const auto& path : put.keptAs) {
    std::printf("  kept the old database as %s\n", path.string().c_str());
  }
  return 0;
}

}  // namespace

HALYARD_COMMAND(init, "init", "init DIR [--force] [--json]",
                "make a blank device folder in DIR (an empty database and the music folder)", Init);

}  // namespace halyard::tool
