// halyard add: copies a media file onto the device as a new track, with a progress bar fed by
// the copy's progress messages. By default through KvAddTrack, with the metadata the options
// give; --basic adds it through KvWriteMusicEx with a title alone.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "command.h"
#include "console.h"
#include "device_room.h"
#include "drives.h"
#include "json_text.h"
#include "progress.h"
#include "result_text.h"
#include "size_text.h"
#include "tag_options.h"
#include "whole_number.h"

namespace halyard::tool {
namespace {

// The file name without its folder and its extension: the title when none is given.
std::string TitleOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

// What the add needs of each file beyond its path.
struct Source {
  std::string file;
  std::basic_string<QoChar> path;
  std::uint64_t size = 0;
};

// A track already on the device: its size and title as the database holds them.
struct Listed {
  std::int32_t id = 0;
  std::uint32_t size = 0;
  std::string name;
};

// The tracks through KvListTracks, which reads the database alone, no track file.
std::vector<Listed> ListedTracks(const QoChar* root) {
  std::vector<Listed> listed;
  const int32_t count = KvListTracks(root, nullptr, 0, nullptr);
  if (count <= 0) return listed;
  std::vector<TrackDetails> tracks(static_cast<std::size_t>(count) + 1);
  tracks[0].structSize = sizeof(TrackDetails);
  const int32_t filled =
      KvListTracks(root, tracks.data(), static_cast<int32_t>(tracks.size()), nullptr);
  for (int32_t i = 0; i < filled; ++i) {
    const TrackDetails& track = tracks[static_cast<std::size_t>(i)];
    listed.push_back(
        {track.trackId, static_cast<std::uint32_t>(track.fileSize), FromQo(track.title)});
  }
  return listed;
}

std::string Folded(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return text;
}

// Warns when a track of the same size and title is on the device already.
void WarnIfThere(const Source& source, const std::string& title,
                 const std::vector<Listed>& listed) {
  const std::string name = Folded(title);
  for (const Listed& track : listed) {
    if (track.size == source.size && Folded(track.name) == name) {
      Warn(source.file + " looks like track " + std::to_string(track.id) +
           ", already on the device (same size and title); adding it again");
      return;
    }
  }
}

// A copy or a rewrite that failed: on a device whose music folder or database cannot be
// written, or that ran out of room (the library checks the room for the file alone, and lets
// KvWriteMusicEx's copy fall short of it a little).
int FailNamingCause(Export which, int32_t result, const Source& source,
                    const std::basic_string<QoChar>& drive) {
  const std::u16string root = RootOf(drive);
  bool readOnly = false;
  for (const char16_t* tail : {u"iPod_Control\\Music\\F23", u"iPod_Control\\iTunes\\iTunesDB"}) {
    std::error_code error;
    const auto path = HostPath(root, tail);
    if (!path) continue;
    const auto status = std::filesystem::status(*path, error);
    if (!error && (status.permissions() & std::filesystem::perms::owner_write) ==
                      std::filesystem::perms::none) {
      readOnly = true;
    }
  }
  FailWithResult(which, result, "add " + source.file);
  if (readOnly) {
    Fail("the device is read-only: its music folder or database cannot be written");
    return 1;
  }
  const bool copied = (which == Export::AddTrack && result == QO_RESULT_NOT_REWRITTEN) ||
                      (which == Export::WriteMusic && result == QO_WRITE_NOT_WRITTEN);
  // The failed add took its copy away again, so the room it found is back.
  const auto shortOf = copied ? ShortOfRoom(root, source.size + DatabaseBytes(root).value_or(0),
                                            "the copy and the new database beside the old one")
                              : ShortOfRoom(root, source.size, "the copy");
  if (shortOf) Fail(*shortOf);
  return 1;
}

// What AddWithMetadata returns for a file that does not inspect, having printed nothing.
constexpr int kNotMedia = 3;

// The device full: how large the file is, and how much room the device has.
int FailForSpace(const Source& source, const std::basic_string<QoChar>& drive) {
  std::string room;
  if (const auto known = RoomOf(RootOf(drive))) {
    room = SizeText(known->freeBytes, Rounding::kDown) + " free of " +
           SizeText(known->totalBytes, Rounding::kDown);
  } else {
    DeviceSpace space{};
    (void)KvGetMusicInfoEx(drive.empty() ? nullptr : drive.c_str(), nullptr, 0, &space);
    room = std::to_string(space.freeMb) + " MiB free of " + std::to_string(space.totalMb) + " MiB";
  }
  return Fail("add " + source.file + ": the device is full: the file takes " +
              SizeText(source.size, Rounding::kUp) + ", the device has " + room);
}

// The extended add of one file: with no option the library reads the file's tags itself; with
// options, the file's tags (KvGetFileTags) with the options over them.
int AddWithMetadata(const Source& source, const TagOptions& overrides,
                    const std::basic_string<QoChar>& drive, std::vector<Listed>& listed,
                    std::vector<std::string>* json) {
  const bool given = !overrides.empty();
  MediaTags tags{};
  tags.structSize = sizeof tags;
  if (given && KvGetFileTags(source.path.c_str(), &tags) != 1) {
    tags = MediaTags{};
    tags.structSize = sizeof tags;
  }
  ApplyTagOptions(overrides, tags);
  if (given && tags.title[0] == 0) CopyText(tags.title, ToQo(TitleOf(source.file)));
  WarnIfThere(source, given ? FromQo(tags.title) : TitleOf(source.file), listed);

  TrackDetails added{};
  added.structSize = sizeof added;
  DeviceSpace space{};
  int32_t result = 0;
  {
    ProgressDisplay display(TitleOf(source.file));
    ProgressWindow window(QO_ADD_PROGRESS_MESSAGE, display);
    const InterruptScope interrupts;
    result = KvAddTrack(source.path.c_str(), given ? &tags : nullptr,
                        drive.empty() ? nullptr : drive.c_str(), &added, window.Handle(), &space);
  }
  if (result == QO_RESULT_NOT_MEDIA) return kNotMedia;
  if (result == QO_RESULT_NO_SPACE) return FailForSpace(source, drive);
  if (result == QO_RESULT_COPY_FAILED || result == QO_RESULT_NOT_REWRITTEN) {
    return FailNamingCause(Export::AddTrack, result, source, drive);
  }
  if (result != QO_RESULT_OK) return FailWithResult(Export::AddTrack, result, "add " + source.file);
  if (json != nullptr) {
    json->push_back("{\"trackId\": " + std::to_string(added.trackId) + ", \"databaseId\": \"" +
                    std::to_string(added.databaseId) +
                    "\", \"title\": " + JsonString(FromQo(added.title)) +
                    ", \"artist\": " + JsonString(FromQo(added.artist)) +
                    ", \"album\": " + JsonString(FromQo(added.album)) +
                    ", \"fileSize\": " + std::to_string(added.fileSize) +
                    ", \"durationMs\": " + std::to_string(added.durationMs) +
                    ", \"devicePath\": " + JsonString(FromQo(added.devicePath)) +
                    ", \"freeMb\": " + std::to_string(space.freeMb) + "}");
  } else {
    const std::string artist = FromQo(added.artist);
    const std::string album = FromQo(added.album);
    std::printf("added track %d: %s%s%s%s%s (%d bytes, %u ms) at %s\n", added.trackId,
                FromQo(added.title).c_str(), artist.empty() ? "" : " by ", artist.c_str(),
                album.empty() ? "" : " on ", album.c_str(), added.fileSize, added.durationMs,
                FromQo(added.devicePath).c_str());
    std::printf("total %d MiB, free %d MiB\n", space.totalMb, space.freeMb);
  }
  listed.push_back(
      {added.trackId, static_cast<std::uint32_t>(added.fileSize), FromQo(added.title)});
  return 0;
}

// The first exports' add of one file, with a title alone.
int AddBasic(const Source& source, const std::string& givenTitle, bool titleGiven,
             const std::string& durationText, const std::basic_string<QoChar>& drive,
             std::vector<Listed>& listed, std::vector<std::string>* json) {
  const std::string title = titleGiven ? givenTitle : TitleOf(source.file);
  int32_t durationMs = 0;
  if (!durationText.empty()) {
    const auto parsed = ParseWhole(durationText, kCountRange);
    if (!parsed) return UsageError(RangeText("--duration", kCountRange) + " (milliseconds)");
    durationMs = static_cast<int32_t>(*parsed);
  } else {
    durationMs = KvGetFileDuration(source.path.c_str());
    if (durationMs == 0)
      Warn(source.file + " has no duration the library can read; adding it with 0");
  }
  WarnIfThere(source, title, listed);

  const auto titleText = ToQo(title);
  TrackEntry entry{};
  DeviceSpace space{};
  int32_t result = 0;
  {
    ProgressDisplay display(TitleOf(source.file));
    ProgressWindow window(QO_ADD_PROGRESS_MESSAGE, display);
    result =
        KvWriteMusicEx(source.path.c_str(), titleText.c_str(), durationMs,
                       drive.empty() ? nullptr : drive.c_str(), &entry, window.Handle(), &space);
  }
  if (result == QO_WRITE_NO_SPACE) return FailForSpace(source, drive);
  if (result == QO_WRITE_COPY_FAILED || result == QO_WRITE_NOT_WRITTEN) {
    return FailNamingCause(Export::WriteMusic, result, source, drive);
  }
  if (result != QO_WRITE_OK) {
    return FailWithResult(Export::WriteMusic, result, "add " + source.file);
  }
  if (json != nullptr) {
    json->push_back("{\"trackId\": " + std::to_string(entry.trackId) +
                    ", \"fileName\": " + JsonString(FromQo(entry.fileName)) +
                    ", \"fileSize\": " + std::to_string(static_cast<unsigned>(entry.fileSize)) +
                    ", \"durationMs\": " + std::to_string(durationMs) +
                    ", \"devicePath\": " + JsonString(FromQo(entry.devicePath)) +
                    ", \"freeMb\": " + std::to_string(space.freeMb) + "}");
  } else {
    std::printf("added track %d: %s (%u bytes, %d ms) at %s\n", entry.trackId,
                FromQo(entry.fileName).c_str(), static_cast<unsigned>(entry.fileSize), durationMs,
                FromQo(entry.devicePath).c_str());
    std::printf("total %d MiB, free %d MiB\n", space.totalMb, space.freeMb);
  }
  listed.push_back({entry.trackId, static_cast<std::uint32_t>(entry.fileSize), title});
  return 0;
}

int Add(Args& args) {
  const bool basic = args.Flag("--basic");
  const bool force = args.Flag("--force");
  const bool jsonWanted = args.Flag("--json");
  std::vector<std::string> jsonObjects;
  std::vector<std::string>* json = jsonWanted ? &jsonObjects : nullptr;
  TagOptions overrides;
  const bool titleGiven = args.HasOption("--title");
  std::string title;
  std::string durationText;
  if (basic) {
    title = args.Option("--title");
    durationText = args.Option("--duration");
  } else if (const int status = TakeTagOptions(args, overrides)) {
    return status;
  }
  const auto drive = DriveArgument(args);
  if (const int status = RefuseUntaken(args)) return status;
  const auto& files = args.Positional();
  if (files.empty()) return UsageError("add needs at least one file");
  if (titleGiven && files.size() > 1) {
    return UsageError("--title names one track: give one file with it");
  }

  std::vector<Listed> listed = ListedTracks(drive.empty() ? nullptr : drive.c_str());
  int failed = 0;
  for (const std::string& file : files) {
    if (!IsFile(file)) {
      Fail("no such file: " + file + "; not added");
      ++failed;
      continue;
    }
    Source source{file, ToQo(file)};
    std::error_code error;
    source.size = std::filesystem::file_size(LocalPath(file), error);
    // KvWriteMusicEx takes any file, so the host inspects it first; KvAddTrack inspects it
    // itself, and --force then adds it through KvWriteMusicEx all the same.
    int status = kNotMedia;
    if (!basic) status = AddWithMetadata(source, overrides, drive, listed, json);
    if (basic || (status == kNotMedia && force)) {
      MediaInfo info{};
      if (force || KvGetFileInfo(source.path.c_str(), &info) == 1) {
        // A file KvAddTrack refused keeps the --title it was given.
        std::string givenTitle;
        for (const auto& [field, text] : overrides.texts) {
          if (field == &MediaTags::title) givenTitle = FromQo(text.c_str());
        }
        const bool named = titleGiven || !givenTitle.empty();
        const std::string name = basic ? title : givenTitle;
        status = AddBasic(source, name, named, durationText, drive, listed, json);
      }
    }
    if (status == kNotMedia) {
      Fail(file + " is not a media file the library can inspect, or does not open: not added " +
           "(--force adds it all the same)");
    }
    if (status == 2) return status;
    if (status != 0) ++failed;
  }
  if (jsonWanted) {
    std::printf("[");
    for (std::size_t i = 0; i < jsonObjects.size(); ++i) {
      std::printf("%s\n %s", i == 0 ? "" : ",", jsonObjects[i].c_str());
    }
    std::printf("%s]\n", jsonObjects.empty() ? "" : "\n");
  }
  if (files.size() > 1 && failed > 0) {
    Fail(std::to_string(failed) + " of " + std::to_string(files.size()) + " files not added");
  }
  return failed == 0 ? 0 : 1;
}

}  // namespace

HALYARD_COMMAND(add, "add",
                "add FILE... " HALYARD_TAG_OPTIONS_USAGE
                " [--force] [--json] [--drive E:\\] | add --basic FILE... "
                "[--title T] [--duration MS] [--force] [--json] [--drive E:\\]",
                "copy media files onto the device as new tracks with their metadata (--force: "
                "also files that do not inspect)",
                Add);

}  // namespace halyard::tool
