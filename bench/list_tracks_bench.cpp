// KvListTracks against libgpod's parse of the same database, one that libgpod wrote (gpod_device.h:
// title, artist, album, genre, file type and location a track, in eight data sets), every record
// filled; it opens no track file. Each reports `ratio`:
//   - ListTracksAgainstLibgpodParse: in process, 10,000 tracks, the listing's time over libgpod's
//     (goal: at most 0.25);
//   - ListTracksGrowth: in process, 1,000, 10,000 and 60,000 tracks; the larger of the two steps'
//     growth over the growth in tracks (goal: at most 1.1, no worse than linear);
//   - ListTracksProcessAgainstGpodParse: bench_host listing 10,000 tracks as a whole process
//     against libgpod's tool parsing the file and printing nothing, processor time (goal: at most
//     1.0);
//   - ListTracksProcessPeakMemory: its peak resident memory beyond that of a host that makes no
//     call, over the host's records and twice the database's size (goal: at most 1.0);
//   - ListTracksProcessGrowth: the processes at 1,000, 10,000 and 60,000 tracks; the largest of
//     the steps' growth in processor time and in peak memory over the growth in tracks (goal: at
//     most 1.1).
#include <benchmark/benchmark.h>

#include "gpod_device.h"

#if defined(HALYARD_BENCH_LIBGPOD)
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Qo_Halyard.h"
#include "platform/emulated/emulated_platform.h"
#include "platform/platform.h"

#if defined(HALYARD_BENCH_GPOD_DUMP)
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "process.h"
#endif

namespace {

using namespace halyard::bench;

constexpr std::array<int, 3> kSizes = {1000, 10000, 60000};

// A device of `tracks` tracks whose database libgpod wrote, and the host's records for them.
struct ListedDevice {
  BenchDevice device;
  int tracks;
  std::unique_ptr<TrackDetails[]> records;

  explicit ListedDevice(int count)
      : device(LibgpodDatabase(count)), tracks(count), records(new TrackDetails[count]) {
    records[0].structSize = sizeof(TrackDetails);
  }
  std::int32_t List() const { return KvListTracks(Q(device.root), records.get(), tracks, nullptr); }
  [[nodiscard]] bool ok() const { return device.ok && List() == tracks; }
};

void ListTracksAgainstLibgpodParse(benchmark::State& state) {
  const ListedDevice listed(kGpodTracks);
  auto& emulated = static_cast<halyard::platform::EmulatedPlatform&>(halyard::platform::Native());
  const auto hostDatabase = emulated.HostPath(listed.device.Database().c_str());
  if (!listed.ok() || !hostDatabase) {
    state.SkipWithError("the device could not be made or listed");
    return;
  }
  Clock::duration ours{};
  Clock::duration reference{};
  for (auto _ : state) {
    const auto start = Clock::now();
    benchmark::DoNotOptimize(listed.List());
    const auto middle = Clock::now();
    Itdb_iTunesDB* db = itdb_parse_file(hostDatabase->c_str(), nullptr);
    const auto end = Clock::now();
    if (db == nullptr) {
      state.SkipWithError("libgpod could not parse the database");
      return;
    }
    itdb_free(db);
    ours += middle - start;
    reference += end - middle;
  }
  Report(state, ours, reference, "list_ms", "libgpod_ms");
}
BENCHMARK(ListTracksAgainstLibgpodParse)->Unit(benchmark::kMillisecond);

// How much more a step from `smaller` to `larger` tracks costs than the tracks it adds: 1.0 is
// linear.
double Growth(double smallerCost, double largerCost, int smaller, int larger) {
  return (largerCost / smallerCost) / (static_cast<double>(larger) / smaller);
}

// One device (the emulated Windows has one drive E:) whose database is each size's in turn,
// written before its listing is timed.
void ListTracksGrowth(benchmark::State& state) {
  std::array<std::vector<std::byte>, kSizes.size()> databases;
  for (std::size_t i = 0; i < kSizes.size(); ++i) databases[i] = LibgpodDatabase(kSizes[i]);
  BenchDevice device(databases[0]);
  const std::unique_ptr<TrackDetails[]> records(new TrackDetails[kSizes.back()]);
  records[0].structSize = sizeof(TrackDetails);
  const auto list = [&](std::size_t size) {
    device.database = databases[size];
    device.Reset();
    const auto start = Clock::now();
    const std::int32_t listed = KvListTracks(Q(device.root), records.get(), kSizes[size], nullptr);
    return listed == kSizes[size] ? Clock::now() - start : Clock::duration::min();
  };
  // Once untimed, so that the host's records have all been touched before.
  for (std::size_t i = 0; i < kSizes.size(); ++i) (void)list(i);
  std::array<Clock::duration, kSizes.size()> spent{};
  for (auto _ : state) {
    for (std::size_t i = 0; i < kSizes.size(); ++i) {
      const auto took = list(i);
      if (!device.ok || took == Clock::duration::min()) {
        state.SkipWithError("a device could not be made or listed");
        return;
      }
      spent[i] += took;
    }
  }
  const auto iterations = static_cast<double>(state.iterations());
  std::array<double, kSizes.size()> ms{};
  for (std::size_t i = 0; i < kSizes.size(); ++i) {
    ms[i] = Seconds(spent[i]) * 1e3 / iterations;
    state.counters["list_ms_" + std::to_string(kSizes[i])] = ms[i];
  }
  state.counters["ratio"] = std::max(Growth(ms[0], ms[1], kSizes[0], kSizes[1]),
                                     Growth(ms[1], ms[2], kSizes[1], kSizes[2]));
}
BENCHMARK(ListTracksGrowth)->Unit(benchmark::kMillisecond);

#if defined(HALYARD_BENCH_GPOD_DUMP)
// A run of bench_host: its cost, and the peak of its resident memory, which it writes itself.
struct HostRun {
  ProcessCost cost{.ok = true};
  double peakBytes = 0.0;  // the largest of the runs added up

  HostRun& operator+=(const HostRun& other) {
    cost += other.cost;
    peakBytes = std::max(peakBytes, other.peakBytes);
    return *this;
  }
};

HostRun RunHost(const std::vector<std::string>& argv) {
  const auto peakFile =
      std::filesystem::temp_directory_path() / ("halyard-bench-peak-" + std::to_string(::getpid()));
  ::setenv("HALYARD_BENCH_PEAK", peakFile.c_str(), 1);
  HostRun run{RunProcess(argv)};
  ::unsetenv("HALYARD_BENCH_PEAK");
  double kilobytes = 0.0;
  std::ifstream(peakFile) >> kilobytes;
  std::filesystem::remove(peakFile);
  run.peakBytes = kilobytes * 1024.0;
  run.cost.ok = run.cost.ok && kilobytes > 0.0;
  return run;
}

// A device of `tracks` tracks for processes: its folder as drive E: and its database's host path.
// Each has a folder of its own, which the processes are given; the last made is this process's E:.
struct ProcessDevice {
  BenchDevice device;
  int tracks;
  std::string folder;
  std::string database;

  explicit ProcessDevice(int count) : device(LibgpodDatabase(count)), tracks(count) {
    auto& emulated = halyard::platform::EmulatedPlatform::Instance();
    const auto folderPath = emulated.HostPath(device.root.c_str());
    const auto databasePath = emulated.HostPath(device.Database().c_str());
    if (folderPath && databasePath) {
      folder = folderPath->string();
      database = databasePath->string();
    }
  }
  [[nodiscard]] bool ok() const { return device.ok && !folder.empty(); }
  [[nodiscard]] HostRun List() const {
    const DeviceEnvironment drives(folder);
    return RunHost({HALYARD_BENCH_HOST, "tracks", std::to_string(tracks)});
  }
  [[nodiscard]] ProcessCost Parse() const {
    return RunProcess({HALYARD_BENCH_GPOD_DUMP, "--parse", database});
  }
  // What a listing may hold at its peak: the host's records and twice the database.
  [[nodiscard]] double Allowed() const {
    return static_cast<double>(tracks) * sizeof(TrackDetails) +
           2.0 * static_cast<double>(device.database.size());
  }
};

// The host started with its libraries and no call: what every process holds before it lists.
HostRun Idle() {
  return RunHost({HALYARD_BENCH_HOST, "none"});
}

void ListTracksProcessAgainstGpodParse(benchmark::State& state) {
  const ProcessDevice device(kGpodTracks);
  if (!device.ok()) {
    state.SkipWithError("the device could not be made");
    return;
  }
  HostRun ours;
  ProcessCost reference{.ok = true};
  for (auto _ : state) {
    ours += device.List();
    reference += device.Parse();
  }
  if (!ours.cost.ok || !reference.ok) {
    state.SkipWithError("the listing or libgpod's parse failed");
    return;
  }
  const auto perRun = [&](double seconds) {
    return seconds * 1e3 / static_cast<double>(state.iterations());
  };
  state.counters["list_cpu_ms"] = perRun(ours.cost.cpuSeconds);
  state.counters["libgpod_cpu_ms"] = perRun(reference.cpuSeconds);
  state.counters["wall_ratio"] = ours.cost.wallSeconds / reference.wallSeconds;
  state.counters["ratio"] = ours.cost.cpuSeconds / reference.cpuSeconds;
}
BENCHMARK(ListTracksProcessAgainstGpodParse)->Unit(benchmark::kMillisecond);

void ListTracksProcessPeakMemory(benchmark::State& state) {
  const ProcessDevice device(kGpodTracks);
  if (!device.ok()) {
    state.SkipWithError("the device could not be made");
    return;
  }
  HostRun ours;
  HostRun idle;
  for (auto _ : state) {
    ours += device.List();
    idle += Idle();
  }
  if (!ours.cost.ok || !idle.cost.ok) {
    state.SkipWithError("the listing failed");
    return;
  }
  state.counters["peak_mb"] = (ours.peakBytes - idle.peakBytes) / 1e6;
  state.counters["idle_mb"] = idle.peakBytes / 1e6;
  state.counters["allowed_mb"] = device.Allowed() / 1e6;
  state.counters["ratio"] = (ours.peakBytes - idle.peakBytes) / device.Allowed();
}
BENCHMARK(ListTracksProcessPeakMemory)->Unit(benchmark::kMillisecond);

void ListTracksProcessGrowth(benchmark::State& state) {
  std::vector<std::unique_ptr<ProcessDevice>> devices;
  for (const int size : kSizes) {
    devices.push_back(std::make_unique<ProcessDevice>(size));
    if (!devices.back()->ok()) {
      state.SkipWithError("a device could not be made");
      return;
    }
  }
  std::array<HostRun, kSizes.size()> runs{};
  HostRun idle;
  for (auto _ : state) {
    for (std::size_t i = 0; i < kSizes.size(); ++i) runs[i] += devices[i]->List();
    idle += Idle();
  }
  double growth = 0.0;
  for (std::size_t i = 0; i < kSizes.size(); ++i) {
    if (!runs[i].cost.ok || !idle.cost.ok) {
      state.SkipWithError("a listing failed");
      return;
    }
    const std::string size = std::to_string(kSizes[i]);
    state.counters["cpu_ms_" + size] =
        runs[i].cost.cpuSeconds * 1e3 / static_cast<double>(state.iterations());
    state.counters["peak_mb_" + size] = (runs[i].peakBytes - idle.peakBytes) / 1e6;
    if (i == 0) continue;
    growth = std::max(
        {growth,
         Growth(runs[i - 1].cost.cpuSeconds, runs[i].cost.cpuSeconds, kSizes[i - 1], kSizes[i]),
         Growth(runs[i - 1].peakBytes - idle.peakBytes, runs[i].peakBytes - idle.peakBytes,
                kSizes[i - 1], kSizes[i])});
  }
  state.counters["ratio"] = growth;
}
BENCHMARK(ListTracksProcessGrowth)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
#endif
