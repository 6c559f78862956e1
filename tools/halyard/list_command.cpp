// halyard list: the tracks on the device with their metadata, one row each (id, title, artist,
// album, duration, size), or one JSON object each with every field (--json). --basic lists
// through the first export instead: id, name, size of the file, path.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "command.h"
#include "json_text.h"
#include "result_text.h"
#include "shown_text.h"
#include "track_json.h"

namespace halyard::tool {
namespace {

// Room for more tracks than most devices hold (see ListBasic).
constexpr int32_t kFirstRoom = 1 << 15;

// `text` shown in a column `width` characters wide, each UTF-8 sequence one character: padded,
// and cut to the width when `cut`.
std::string Column(const std::string& text, std::size_t width, bool cut = true) {
  std::string column;
  std::size_t characters = 0;
  for (const char c : ShownText(text)) {
    const bool continuation = (static_cast<unsigned char>(c) & 0xC0) == 0x80;
    if (!continuation && cut && characters == width) break;
    if (!continuation) ++characters;
    column += c;
  }
  return column + std::string(width - std::min(width, characters), ' ');
}

void PrintBasicJson(const TrackEntry* entries, int32_t listed) {
  std::printf("[");
  for (int32_t i = 0; i < listed; ++i) {
    const TrackEntry& entry = entries[i];
    std::printf("%s\n {\"trackId\": %d, \"fileName\": %s, \"fileSize\": %u, \"devicePath\": %s}",
                i == 0 ? "" : ",", entry.trackId, JsonString(FromQo(entry.fileName)).c_str(),
                static_cast<unsigned>(entry.fileSize),
                JsonString(FromQo(entry.devicePath)).c_str());
  }
  std::printf("%s]\n", listed == 0 ? "" : "\n");
}

int ListBasic(const QoChar* root, bool json) {
  // Each call reads the whole database, so the tracks are listed at once into room for more
  // than most devices hold; only a device that fills it is counted and listed again. The room
  // is left unwritten until the library fills it, so what a short list does not reach costs
  // nothing.
  int32_t room = kFirstRoom;
  std::unique_ptr<TrackEntry[]> entries(new TrackEntry[kFirstRoom]);
  int32_t listed = KvGetMusicInfoEx(root, entries.get(), room, nullptr);
  if (listed == room) {
    const int32_t count = KvGetMusicInfoEx(root, nullptr, -1, nullptr);
    if (count < 0) return FailWithResult(Export::GetMusicInfo, count, "count the tracks");
    room = count + 1;
    entries.reset(new TrackEntry[static_cast<std::size_t>(room)]);
    listed = KvGetMusicInfoEx(root, entries.get(), room, nullptr);
  }
  if (listed < 0) return FailWithResult(Export::GetMusicInfo, listed, "list the tracks");
  if (json) {
    PrintBasicJson(entries.get(), listed);
    return 0;
  }
  std::printf("%10s  %-40s %12s  %s\n", "id", "name", "size", "path");
  for (int32_t i = 0; i < listed; ++i) {
    const TrackEntry& entry = entries[i];
    std::printf("%10d  %s %12u  %s\n", entry.trackId,
                Column(FromQo(entry.fileName), 40, false).c_str(),
                static_cast<unsigned>(entry.fileSize), ShownText(FromQo(entry.devicePath)).c_str());
  }
  std::printf("%d track%s\n", listed, listed == 1 ? "" : "s");
  return 0;
}

std::string Duration(uint32_t ms) {
  const uint32_t seconds = (ms + 500) / 1000;
  char text[32];
  std::snprintf(text, sizeof text, "%u:%02u", seconds / 60, seconds % 60);
  return text;
}

int ListDetails(const QoChar* root, bool json) {
  const int32_t count = KvListTracks(root, nullptr, 0, nullptr);
  if (count < 0) return FailWithResult(Export::ListTracks, count, "count the tracks");
  std::vector<TrackDetails> tracks(static_cast<std::size_t>(count) + 1);
  tracks[0].structSize = sizeof(TrackDetails);
  const int32_t listed =
      KvListTracks(root, tracks.data(), static_cast<int32_t>(tracks.size()), nullptr);
  if (listed < 0) return FailWithResult(Export::ListTracks, listed, "list the tracks");
  if (json) {
    std::printf("[");
    for (int32_t i = 0; i < listed; ++i) {
      std::printf("%s\n %s", i == 0 ? "" : ",",
                  TrackJson(tracks[static_cast<std::size_t>(i)]).c_str());
    }
    std::printf("%s]\n", listed == 0 ? "" : "\n");
    return 0;
  }
  // The id first, as wide as the widest: it is what delete takes.
  int idWidth = 2;
  for (int32_t i = 0; i < listed; ++i) {
    const auto width = std::to_string(tracks[static_cast<std::size_t>(i)].trackId).size();
    idWidth = std::max(idWidth, static_cast<int>(width));
  }
  std::printf("%*s  %s %s %s %8s %12s\n", idWidth, "id", Column("title", 32).c_str(),
              Column("artist", 24).c_str(), Column("album", 24).c_str(), "duration", "size");
  for (int32_t i = 0; i < listed; ++i) {
    const TrackDetails& t = tracks[static_cast<std::size_t>(i)];
    std::printf("%*d  %s %s %s %8s %12u\n", idWidth, t.trackId, Column(FromQo(t.title), 32).c_str(),
                Column(FromQo(t.artist), 24).c_str(), Column(FromQo(t.album), 24).c_str(),
                Duration(t.durationMs).c_str(), static_cast<unsigned>(t.fileSize));
  }
  std::printf("%d track%s\n", listed, listed == 1 ? "" : "s");
  return 0;
}

int List(Args& args) {
  const bool json = args.Flag("--json");
  const bool basic = args.Flag("--basic");
  const auto drive = DriveArgument(args);
  const QoChar* root = drive.empty() ? nullptr : drive.c_str();
  return basic ? ListBasic(root, json) : ListDetails(root, json);
}

}  // namespace

HALYARD_COMMAND(list, "list", "list [--basic] [--json] [--drive E:\\]",
                "list the tracks on the device: id, title, artist, album, duration, size "
                "(--basic: id, name, size, path)",
                List);

}  // namespace halyard::tool
