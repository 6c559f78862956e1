// The track database against its references, on a device of 10,000 tracks, from the page cache:
// - the listing (KvGetMusicInfoEx for every track) against libgpod's parse of the same file plus
//   one open per track file (goal: a ratio of at most 1.5); only where libgpod was found;
// - an insertion (load, enter the track, replace the file) and a deletion (KvDeleteMusicEx)
//   against writing as many bytes as the new database holds to a new file with a flush, as the
//   rewrite's own write is flushed (goal: a ratio of at most 1.3); and the same two as whole
//   processes of the sample host against `dd` copying the database with a flush (goal: 1.3);
// - listing a device whose locations differ in case from its file names against the same
//   listing with matching names (goal: 1.2, at two sizes).
// Each benchmark reports `ratio`: its figure over its reference.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "Qo_Halyard.h"
#include "ops/add_to_device.h"
#include "ops/load_database.h"
#include "platform/emulated/emulated_platform.h"
#include "platform/file.h"
#include "platform/platform.h"
#include "process.h"
#include "support/db_builder.h"
#include "support/drive_env.h"

#if defined(HALYARD_BENCH_LIBGPOD)
#include <gpod/itdb.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;
namespace test = halyard::test;

constexpr int kTracks = 10000;

double Seconds(Clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

const QoChar* Q(const std::u16string& text) {
  return reinterpret_cast<const QoChar*>(text.c_str());
}

// How the stored locations name the media files.
enum class Names {
  Matching,   // exactly as the files are named
  OtherCase,  // the file names in another case (".MP3" for ".mp3"), as real devices often do
};

// A device on E: whose database holds `tracks` tracks spread over `folders` folders (up to 100),
// each with its media file.
struct Device {
  test::DriveEnv env;
  std::u16string root = env.Mount('E', halyard::platform::DriveType::Removable);
  test::ByteVector database;
  bool ok = false;

  int folders;

  explicit Device(int tracks = kTracks, Names names = Names::Matching, int folderCount = 100)
      : folders(folderCount) {
    test::DatabaseShape shape{.dataSetCount = 3,
                              .masterIndexes = {test::MasterIndex::Sort, test::MasterIndex::Jump,
                                                test::MasterIndex::Sort}};
    shape.tracks = test::SimpleTracks(tracks);
    test::MakeFolder(root + u"iPod_Control");
    test::MakeFolder(root + u"iPod_Control\\Music");
    for (int folder = 0; folder < folders; ++folder) {
      test::MakeFolder(root + u"iPod_Control\\Music\\F" + Number(folder));
    }
    const std::vector<std::byte> media(64, std::byte{0x55});
    for (int i = 0; i < tracks; ++i) {
      auto& track = shape.tracks[static_cast<std::size_t>(i)];
      const std::u16string name = u"Music\\F" + Number(i % folders) + u"\\T" + Number(i) + u".mp3";
      std::u16string location = u":iPod_Control:" + name;
      for (auto& unit : location) unit = unit == u'\\' ? u':' : unit;
      if (names == Names::OtherCase) location.replace(location.size() - 3, 3, u"MP3");
      track.location = location;
      if (!test::WriteBytes(root + u"iPod_Control\\" + name, media)) return;
    }
    database = test::BuildDatabase(shape).bytes;
    env.MakeDevice(root, database);
    test::MakeFolder(root + u"iPod_Control\\Music\\F23");
    ok = test::WriteBytes(Copied(), media);
  }

  std::u16string Database() const { return test::DatabasePath(root); }
  std::u16string Copied() const { return root + u"iPod_Control\\Music\\F23\\AAAA.mp3"; }
  std::u16string Media(int i) const {
    return root + u"iPod_Control\\Music\\F" + Number(i % folders) + u"\\T" + Number(i) + u".mp3";
  }
  // Puts the database (and a deleted media file) back as they were, untimed.
  void Reset(int deleted = -1) {
    test::RemoveFile(Database() + u".bak");
    test::WriteBytes(Database(), database);
    if (deleted >= 0) test::WriteBytes(Media(deleted), std::vector<std::byte>(64, std::byte{0x55}));
  }

  static std::u16string Number(int value, std::u16string prefix = {}) {
    const std::string digits = std::to_string(value);
    return prefix + std::u16string(digits.begin(), digits.end());
  }
};

// The reference of a rewrite: what any program that writes that many bytes as a new file on
// the device must do. The file is removed first, untimed, so that every write makes it anew.
Clock::duration WriteNewFile(const std::u16string& path, const std::vector<std::byte>& bytes,
                             bool& failed) {
  test::RemoveFile(path);
  const auto start = Clock::now();
  halyard::File out;
  out.SetWriteMode(halyard::FileMode::Write);
  failed |= !(out.Open(path.c_str()) &&
              out.Write(bytes.data(), static_cast<std::uint32_t>(bytes.size())) && out.Flush());
  out.Close();
  return Clock::now() - start;
}

#if defined(HALYARD_BENCH_LIBGPOD)
void ListingAgainstLibgpodParseAndOpens(benchmark::State& state) {
  Device device;
  std::vector<TrackEntry> entries(kTracks);
  auto& emulated = static_cast<halyard::platform::EmulatedPlatform&>(halyard::platform::Native());
  const auto hostDatabase = emulated.HostPath(device.Database().c_str());
  if (!device.ok || !hostDatabase ||
      KvGetMusicInfoEx(Q(device.root), entries.data(), kTracks, nullptr) != kTracks) {
    state.SkipWithError("the device could not be made or listed");
    return;
  }
  Clock::duration ours{};
  Clock::duration reference{};
  for (auto _ : state) {
    const auto start = Clock::now();
    benchmark::DoNotOptimize(KvGetMusicInfoEx(Q(device.root), entries.data(), kTracks, nullptr));
    const auto middle = Clock::now();
    Itdb_iTunesDB* db = itdb_parse_file(hostDatabase->c_str(), nullptr);
    int opened = 0;
    for (int i = 0; db != nullptr && i < kTracks; ++i) {
      halyard::File media;
      opened += media.Open(device.Media(i).c_str()) ? 1 : 0;
    }
    const auto end = Clock::now();
    if (db == nullptr || opened != kTracks) {
      state.SkipWithError("libgpod could not parse the database, or a track file did not open");
      return;
    }
    itdb_free(db);
    ours += middle - start;
    reference += end - middle;
  }
  state.counters["listing_ms"] = Seconds(ours) * 1e3 / static_cast<double>(state.iterations());
  state.counters["libgpod_ms"] = Seconds(reference) * 1e3 / static_cast<double>(state.iterations());
  state.counters["ratio"] = Seconds(ours) / Seconds(reference);
}
BENCHMARK(ListingAgainstLibgpodParseAndOpens)->Unit(benchmark::kMillisecond);
#endif

#if defined(HALYARD_BENCH_GPOD_DUMP)
// KvGetMusicInfoEx listing a device whose database libgpod wrote, with a media file per track,
// in a process of its own (bench_host.cpp), against libgpod's own reading of that database
// (gpod_dump) as whole processes (goal: at most the same processor time). The listing also
// opens each track's file for its size; libgpod opens none.
void ListingProcessAgainstGpodDump(benchmark::State& state) {
  test::DriveEnv env;
  const std::u16string root = env.Mount('E', halyard::platform::DriveType::Removable);
  env.MakeDevice(root);
  auto& emulated = halyard::platform::EmulatedPlatform::Instance();
  const auto folder = emulated.HostPath(root.c_str());
  const auto database = emulated.HostPath(test::DatabasePath(root).c_str());
  std::vector<std::string> write = {HALYARD_BENCH_GPOD_WRITE, database ? database->string() : ""};
  test::MakeFolder(root + u"iPod_Control\\Music");
  bool made = folder && database;
  for (int folderNumber = 0; made && folderNumber < 50; ++folderNumber) {
    made = test::MakeFolder(root + u"iPod_Control\\Music\\F" + Device::Number(folderNumber));
  }
  const std::vector<std::byte> media(64, std::byte{0x55});
  for (int i = 0; made && i < kTracks; ++i) {
    const std::string folderName = "F" + std::to_string(i % 50);
    const std::string name = "T" + std::to_string(i) + ".mp3";
    made = test::WriteBytes(root + u"iPod_Control\\Music\\" + Device::Number(i % 50, u"F") + u"\\" +
                                Device::Number(i, u"T") + u".mp3",
                            media);
    write.push_back("Track " + std::to_string(i) + "|:iPod_Control:Music:" + folderName + ":" +
                    name + "|64|MPEG audio file");
  }
  if (!made || !halyard::bench::RunProcess(write).ok) {
    state.SkipWithError("the device or its libgpod database could not be made");
    return;
  }
  const std::vector<std::string> list = {HALYARD_BENCH_HOST, "list"};
  const halyard::bench::DeviceEnvironment drives(folder->string());
  const std::vector<std::string> dump = {HALYARD_BENCH_GPOD_DUMP, database->string()};
  halyard::bench::ProcessCost ours{.ok = true};
  halyard::bench::ProcessCost reference{.ok = true};
  for (auto _ : state) {
    ours += halyard::bench::RunProcess(list);
    reference += halyard::bench::RunProcess(dump);
  }
  if (!ours.ok || !reference.ok) {
    state.SkipWithError("halyard list or gpod_dump failed");
    return;
  }
  const auto perRun = [&](double seconds) {
    return seconds * 1e3 / static_cast<double>(state.iterations());
  };
  state.counters["list_cpu_ms"] = perRun(ours.cpuSeconds);
  state.counters["gpod_dump_cpu_ms"] = perRun(reference.cpuSeconds);
  state.counters["wall_ratio"] = ours.wallSeconds / reference.wallSeconds;
  state.counters["ratio"] = ours.cpuSeconds / reference.cpuSeconds;
}
BENCHMARK(ListingProcessAgainstGpodDump)->Unit(benchmark::kMillisecond);
#endif

// The listing of a device whose stored locations differ in case from its file names, against
// the same listing with matching names (goal: at most 1.2 times as long, at every size, so that
// the cost per track stays the same as the device grows). All files are in one folder, as the
// add operation leaves them, where a lookup that reads the folder per name costs most.
void ListingOtherCaseAgainstMatching(benchmark::State& state) {
  const int tracks = static_cast<int>(state.range(0));
  std::vector<TrackEntry> entries(static_cast<std::size_t>(tracks));
  const auto list = [&](const Device& device) {
    return KvGetMusicInfoEx(Q(device.root), entries.data(), tracks, nullptr);
  };
  auto& emulated = halyard::platform::EmulatedPlatform::Instance();
  // The two devices take turns on E:, so each listing is timed on its own.
  Device matching(tracks, Names::Matching, 1);
  const bool matchingListed = matching.ok && list(matching) == tracks;
  const auto matchingSize = entries.back().fileSize;
  const auto matchingFolder = emulated.HostPath(matching.root.c_str());
  Device otherCase(tracks, Names::OtherCase, 1);
  const auto otherCaseFolder = emulated.HostPath(otherCase.root.c_str());
  if (!matchingListed || !otherCase.ok || !matchingFolder || !otherCaseFolder ||
      *matchingFolder == *otherCaseFolder || list(otherCase) != tracks ||
      entries.back().fileSize != matchingSize || matchingSize == 0) {
    state.SkipWithError("a device could not be made, or its listing did not find every file");
    return;
  }
  Clock::duration ours{};
  Clock::duration reference{};
  for (auto _ : state) {
    emulated.MountDrive('E', halyard::platform::DriveType::Removable, *otherCaseFolder);
    const auto start = Clock::now();
    benchmark::DoNotOptimize(list(otherCase));
    const auto middle = Clock::now();
    emulated.MountDrive('E', halyard::platform::DriveType::Removable, *matchingFolder);
    const auto resumed = Clock::now();
    benchmark::DoNotOptimize(list(matching));
    const auto end = Clock::now();
    ours += middle - start;
    reference += end - resumed;
  }
  const auto perTrack = [&](Clock::duration total) {
    return Seconds(total) * 1e6 / static_cast<double>(state.iterations()) / tracks;
  };
  state.counters["other_case_us_per_track"] = perTrack(ours);
  state.counters["matching_us_per_track"] = perTrack(reference);
  state.counters["ratio"] = Seconds(ours) / Seconds(reference);
}
BENCHMARK(ListingOtherCaseAgainstMatching)
    ->ArgName("tracks")
    ->Arg(2500)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

void InsertionAgainstWritingItsBytes(benchmark::State& state) {
  Device device;
  if (!device.ok) {
    state.SkipWithError("the device could not be made");
    return;
  }
  Clock::duration ours{};
  Clock::duration reference{};
  bool failed = false;
  for (auto _ : state) {
    const auto start = Clock::now();
    const auto image = halyard::ops::LoadDatabase(device.Database().c_str());
    const bool inserted =
        halyard::ops::EnterTrack(device.Database().c_str(), device.Copied().c_str(), image.bytes(),
                                 u"Song", 180000, nullptr);
    ours += Clock::now() - start;
    const auto written = test::ReadBytes(device.Database());
    if (!inserted || !written) {
      state.SkipWithError("the insertion failed");
      return;
    }
    reference += WriteNewFile(device.root + u"copy", *written, failed);
    device.Reset();
  }
  if (failed) state.SkipWithError("the reference write failed");
  state.counters["insert_ms"] = Seconds(ours) * 1e3 / static_cast<double>(state.iterations());
  state.counters["write_ms"] = Seconds(reference) * 1e3 / static_cast<double>(state.iterations());
  state.counters["ratio"] = Seconds(ours) / Seconds(reference);
}
BENCHMARK(InsertionAgainstWritingItsBytes)->Unit(benchmark::kMillisecond);

void DeletionAgainstWritingItsBytes(benchmark::State& state) {
  Device device;
  if (!device.ok) {
    state.SkipWithError("the device could not be made");
    return;
  }
  constexpr int kMiddle = kTracks / 2;
  Clock::duration ours{};
  Clock::duration reference{};
  bool failed = false;
  for (auto _ : state) {
    const auto start = Clock::now();
    const std::int32_t result =
        KvDeleteMusicEx(Q(device.root), kMiddle + 1, Q(device.Media(kMiddle)), nullptr);
    ours += Clock::now() - start;
    const auto written = test::ReadBytes(device.Database());
    if (result != 0 || !written) {
      state.SkipWithError("the deletion failed");
      return;
    }
    reference += WriteNewFile(device.root + u"copy", *written, failed);
    device.Reset(kMiddle);
  }
  if (failed) state.SkipWithError("the reference write failed");
  state.counters["delete_ms"] = Seconds(ours) * 1e3 / static_cast<double>(state.iterations());
  state.counters["write_ms"] = Seconds(reference) * 1e3 / static_cast<double>(state.iterations());
  state.counters["ratio"] = Seconds(ours) / Seconds(reference);
}
BENCHMARK(DeletionAgainstWritingItsBytes)->Unit(benchmark::kMillisecond);

// The same add (KvWriteMusicEx) and deletion (KvDeleteMusicEx), each the one call of a process
// of its own (bench_host.cpp), against `dd` copying the database file to a new file with a flush
// at the end (goal for both: at most 1.3 times the processor time).
void RewriteProcessAgainstDd(benchmark::State& state) {
  const bool adding = state.range(0) == 0;
  Device device;
  auto& emulated = halyard::platform::EmulatedPlatform::Instance();
  const auto folder = emulated.HostPath(device.root.c_str());
  const auto database = emulated.HostPath(device.Database().c_str());
  const auto source = emulated.HostPath(device.Copied().c_str());
  if (!device.ok || !folder || !database || !source) {
    state.SkipWithError("the device could not be made");
    return;
  }
  constexpr int kMiddle = kTracks / 2;
  const std::string deleted = "E:\\iPod_Control\\Music\\F" + std::to_string(kMiddle % 100) + "\\T" +
                              std::to_string(kMiddle) + ".mp3";
  const std::vector<std::string> ours =
      adding ? std::vector<std::string>{HALYARD_BENCH_HOST, "add",
                                        "E:\\iPod_Control\\Music\\F23\\AAAA.mp3", "Song"}
             : std::vector<std::string>{HALYARD_BENCH_HOST, "delete", std::to_string(kMiddle + 1),
                                        deleted};
  const halyard::bench::DeviceEnvironment drives(folder->string());
  const std::string copy = folder->string() + "/copy";
  const std::vector<std::string> dd = {"dd", "if=" + database->string(), "of=" + copy, "bs=16M",
                                       "conv=fdatasync"};
  halyard::bench::ProcessCost ourCost{.ok = true};
  halyard::bench::ProcessCost ddCost{.ok = true};
  for (auto _ : state) {
    ourCost += halyard::bench::RunProcess(ours);
    test::RemoveFile(device.root + u"copy");
    ddCost += halyard::bench::RunProcess(dd);
    if (adding) {
      // The add's copy is the only file in F23 but the one it copies from.
      test::RemoveFile(device.root + u"iPod_Control\\Music\\F23\\AAAB.mp3");
    }
    device.Reset(adding ? -1 : kMiddle);
  }
  if (!ourCost.ok || !ddCost.ok) {
    state.SkipWithError("halyard or dd failed");
    return;
  }
  const auto perRun = [&](double seconds) {
    return seconds * 1e3 / static_cast<double>(state.iterations());
  };
  state.counters["halyard_cpu_ms"] = perRun(ourCost.cpuSeconds);
  state.counters["dd_cpu_ms"] = perRun(ddCost.cpuSeconds);
  state.counters["wall_ratio"] = ourCost.wallSeconds / ddCost.wallSeconds;
  state.counters["ratio"] = ourCost.cpuSeconds / ddCost.cpuSeconds;
}
BENCHMARK(RewriteProcessAgainstDd)
    ->ArgName("delete")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
