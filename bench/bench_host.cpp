// The smallest host: one call of one export in a process of its own, as a host program makes it,
// for the whole-process benchmarks. It includes the public header alone and links the shared
// library; the device is the drive E: that HALYARD_EMULATED_DRIVES names. Unlike the sample host
// it checks and prints nothing beyond the export's result, so that a process's cost is the
// library's and the start-up's.
//
//   halyard_bench_host info FILE
//   halyard_bench_host info-tags FILE    KvGetFileInfo, then KvGetFileTags, as `halyard info` does
//   halyard_bench_host tags FILE...      KvGetFileTags of each file, as `halyard tags` does
//   halyard_bench_host list
//   halyard_bench_host tracks COUNT        KvListTracks into COUNT records
//   halyard_bench_host none                no call: the cost of starting with the libraries
//   halyard_bench_host add FILE TITLE
//   halyard_bench_host delete ID PATH
//
// Exit status 0 when the export reports success. With HALYARD_BENCH_PEAK naming a file, the host
// writes there the peak of its resident memory (VmHWM, in kB) as it ends: the peak of this
// program alone, which the rusage of a forked child does not give (it keeps its parent's).
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "Qo_Halyard.h"

namespace {

// ASCII arguments only, which is all the benchmarks pass.
std::u16string Wide(const char* text) {
  return std::u16string(text, text + std::strlen(text));
}

const QoChar* Q(const std::u16string& text) {
  return reinterpret_cast<const QoChar*>(text.c_str());
}

// Writes the "VmHWM:" line's value of /proc/self/status to the file HALYARD_BENCH_PEAK names.
void WritePeak() {
  const char* to = std::getenv("HALYARD_BENCH_PEAK");
  if (to == nullptr) return;
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) std::ofstream(to) << std::atol(line.c_str() + 6) << '\n';
  }
}

int Run(int argc, char** argv);

}  // namespace

int main(int argc, char** argv) {
  const int status = Run(argc, argv);
  WritePeak();
  return status;
}

namespace {

int Run(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  const std::u16string drive = u"E:\\";
  if (command == "info" && argc == 3) {
    MediaInfo info{};
    return KvGetFileInfo(Q(Wide(argv[2])), &info) == 1 ? 0 : 1;
  }
  if (command == "info-tags" && argc == 3) {
    const std::u16string path = Wide(argv[2]);
    MediaInfo info{};
    MediaTags tags{};
    tags.structSize = sizeof tags;
    return KvGetFileInfo(Q(path), &info) == 1 && KvGetFileTags(Q(path), &tags) == 1 ? 0 : 1;
  }
  if (command == "tags" && argc >= 3) {
    int status = 0;
    for (int i = 2; i < argc; ++i) {
      MediaTags tags{};
      tags.structSize = sizeof tags;
      if (KvGetFileTags(Q(Wide(argv[i])), &tags) != 1) status = 1;
    }
    return status;
  }
  if (command == "list" && argc == 2) {
    constexpr int32_t kRoom = 1 << 15;
    const std::unique_ptr<TrackEntry[]> entries(new TrackEntry[kRoom]);
    return KvGetMusicInfoEx(Q(drive), entries.get(), kRoom, nullptr) >= 0 ? 0 : 1;
  }
  if (command == "tracks" && argc == 3) {
    const int32_t count = std::atoi(argv[2]);
    if (count <= 0) return 1;
    const std::unique_ptr<TrackDetails[]> tracks(new TrackDetails[static_cast<size_t>(count)]);
    tracks[0].structSize = sizeof(TrackDetails);
    return KvListTracks(Q(drive), tracks.get(), count, nullptr) == count ? 0 : 1;
  }
  if (command == "none" && argc == 2) return 0;
  if (command == "add" && argc == 4) {
    TrackEntry entry{};
    return KvWriteMusicEx(Q(Wide(argv[2])), Q(Wide(argv[3])), 180000, Q(drive), &entry, nullptr,
                          nullptr) == 0
               ? 0
               : 1;
  }
  if (command == "delete" && argc == 4) {
    return KvDeleteMusicEx(Q(drive), std::atoi(argv[2]), Q(Wide(argv[3])), nullptr) == 0 ? 0 : 1;
  }
  return 2;
}

}  // namespace
