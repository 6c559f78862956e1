// halyard add: copies a media file onto the device as a new track, with a progress bar fed by
// the copy's progress messages.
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

int Add(Args& args) {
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

HALYARD_COMMAND(add, "add", "add FILE [--title T] [--duration MS] [--drive E:\\]",
                "copy a media file onto the device as a new track", Add);

}  // namespace halyard::tool
