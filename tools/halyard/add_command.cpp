// halyard add: copies a media file onto the device as a new track, with a progress bar fed by
// the copy's progress messages. By default through KvAddTrack, with the metadata the options
// give; --basic adds it through KvWriteMusicEx with a title alone.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>

#include "command.h"
#include "progress.h"
#include "result_text.h"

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

// The metadata options of the extended add, each a text field of MediaTags.
struct TextOption {
  const char* name;
  QoChar (MediaTags::*field)[256];
};
constexpr TextOption kTextOptions[] = {
    {"--title", &MediaTags::title},
    {"--artist", &MediaTags::artist},
    {"--album-artist", &MediaTags::albumArtist},
    {"--album", &MediaTags::album},
    {"--genre", &MediaTags::genre},
    {"--composer", &MediaTags::composer},
    {"--comment", &MediaTags::comment},
};
struct NumberOption {
  const char* name;
  int32_t MediaTags::*field;
};
constexpr NumberOption kNumberOptions[] = {
    {"--year", &MediaTags::year},         {"--track", &MediaTags::trackNumber},
    {"--tracks", &MediaTags::trackCount}, {"--disc", &MediaTags::discNumber},
    {"--discs", &MediaTags::discCount},
};

void CopyText(QoChar (&field)[256], const std::basic_string<QoChar>& text) {
  const std::size_t length = std::min<std::size_t>(text.size(), 255);
  for (std::size_t i = 0; i < 256; ++i) field[i] = i < length ? text[i] : 0;
}

bool ParseNumber(const std::string& text, int32_t& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// The extended add: the options' metadata over nothing else (no option: the library takes the
// title from the file name).
int AddWithMetadata(Args& args) {
  MediaTags tags{};
  tags.structSize = sizeof tags;
  bool given = false;
  for (const TextOption& option : kTextOptions) {
    if (!args.HasOption(option.name)) continue;
    CopyText(tags.*option.field, ToQo(args.Option(option.name)));
    given = true;
  }
  for (const NumberOption& option : kNumberOptions) {
    if (!args.HasOption(option.name)) continue;
    if (!ParseNumber(args.Option(option.name), tags.*option.field)) {
      return Fail(std::string(option.name) + " takes a whole number");
    }
    given = true;
  }
  const auto drive = DriveArgument(args);
  const auto& files = args.Positional();
  if (files.size() != 1) return Fail("usage: halyard add FILE [--title T] [--artist A] ...");
  const std::string& file = files[0];
  const auto source = ToQo(file);
  if (given && tags.title[0] == 0) CopyText(tags.title, ToQo(TitleOf(file)));

  TrackDetails added{};
  added.structSize = sizeof added;
  DeviceSpace space{};
  int32_t result = 0;
  {
    ProgressDisplay display(TitleOf(file));
    ProgressWindow window(QO_ADD_PROGRESS_MESSAGE, display);
    result = KvAddTrack(source.c_str(), given ? &tags : nullptr,
                        drive.empty() ? nullptr : drive.c_str(), &added, window.Handle(), &space);
  }
  if (result != QO_RESULT_OK) return FailWithResult(Export::AddTrack, result, "add " + file);
  std::printf("added track %d: %s by %s on %s (%d bytes, %u ms) at %s\n", added.trackId,
              FromQo(added.title).c_str(), FromQo(added.artist).c_str(),
              FromQo(added.album).c_str(), added.fileSize, added.durationMs,
              FromQo(added.devicePath).c_str());
  std::printf("total %d MiB, free %d MiB\n", space.totalMb, space.freeMb);
  return 0;
}

int Add(Args& args) {
  if (!args.Flag("--basic")) return AddWithMetadata(args);
  const bool titleGiven = args.HasOption("--title");
  std::string title = args.Option("--title");
  const std::string durationText = args.Option("--duration");
  const auto drive = DriveArgument(args);
  const auto& files = args.Positional();
  if (files.size() != 1) {
    return Fail("usage: halyard add FILE [--title T] [--duration MS] [--drive E:\\]");
  }
  const std::string& file = files[0];
  const auto source = ToQo(file);
  if (!titleGiven) title = TitleOf(file);

  int32_t durationMs = 0;
  if (!durationText.empty()) {
    const auto [end, error] =
        std::from_chars(durationText.data(), durationText.data() + durationText.size(), durationMs);
    if (error != std::errc() || end != durationText.data() + durationText.size()) {
      return Fail("--duration takes a whole number of milliseconds");
    }
  } else {
    durationMs = KvGetFileDuration(source.c_str());
    if (durationMs == 0) {
      std::fprintf(stderr, "halyard: %s cannot be inspected; adding it with duration 0\n",
                   file.c_str());
    }
  }

  const auto titleText = ToQo(title);
  TrackEntry entry{};
  DeviceSpace space{};
  int32_t result = 0;
  {
    ProgressDisplay display(TitleOf(file));
    ProgressWindow window(QO_ADD_PROGRESS_MESSAGE, display);
    result =
        KvWriteMusicEx(source.c_str(), titleText.c_str(), durationMs,
                       drive.empty() ? nullptr : drive.c_str(), &entry, window.Handle(), &space);
  }
  if (result != QO_WRITE_OK) return FailWithResult(Export::WriteMusic, result, "add " + file);
  std::printf("added track %d: %s (%u bytes, %d ms) at %s\n", entry.trackId,
              FromQo(entry.fileName).c_str(), static_cast<unsigned>(entry.fileSize), durationMs,
              FromQo(entry.devicePath).c_str());
  std::printf("total %d MiB, free %d MiB\n", space.totalMb, space.freeMb);
  return 0;
}

}  // namespace

HALYARD_COMMAND(add, "add",
                "add FILE [--title T] [--artist A] [--album A] [--album-artist A] [--genre G] "
                "[--composer C] [--comment C] [--year Y] [--track N] [--tracks N] [--disc N] "
                "[--discs N] [--drive E:\\] | add --basic FILE [--title T] [--duration MS]",
                "copy a media file onto the device as a new track with its metadata", Add);

}  // namespace halyard::tool
