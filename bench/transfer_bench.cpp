// Transfer against its references, from the page cache:
// - naming in a folder of 10,000 taken names against an empty folder (the folder is listed once,
//   so the cost grows with the listing, not with a lookup per taken name); the time of one lookup
//   per name is shown beside it;
// - a whole add to a device whose F23 holds 10,000 files against one whose F23 is empty (goal:
//   at most 1.2 times as long), for a song-sized file and a small one;
// - KvCopyFile against `cp` of the same 64 MiB file (goal: at least 0.9 times as fast, that is a
//   ratio of copy time over cp time of at most 1.11).
// Each benchmark reports `ratio`: its figure over its reference.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Qo_Halyard.h"
#include "platform/emulated/emulated_platform.h"
#include "platform/platform.h"
#include "support/db_builder.h"
#include "support/drive_env.h"
#include "support/fault_platform.h"
#include "support/installed_platform.h"
#include "transfer/destination_name.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace test = halyard::test;

constexpr int kTaken = 10000;

double Seconds(Clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

double PerIteration(Clock::duration total, const benchmark::State& state, double unit) {
  return Seconds(total) * unit / static_cast<double>(state.iterations());
}

const QoChar* Q(const std::u16string& text) {
  return reinterpret_cast<const QoChar*>(text.c_str());
}

std::u16string NameNumber(int number) {
  return {static_cast<char16_t>(u'A' + number / 17576 % 26),
          static_cast<char16_t>(u'A' + number / 676 % 26),
          static_cast<char16_t>(u'A' + number / 26 % 26),
          static_cast<char16_t>(u'A' + number % 26)};
}

// `count` small files AAAA.mp3, AAAB.mp3, ... in `folder` (ending in '\').
bool FillFolder(const std::u16string& folder, int count) {
  const std::vector<std::byte> bytes(16, std::byte{0x55});
  for (int i = 0; i < count; ++i) {
    if (!test::WriteBytes(folder + NameNumber(i) + u".mp3", bytes)) return false;
  }
  return true;
}

std::u16string Named(const std::u16string& folder) {
  halyard::DevicePath path;
  if (!path.Assign(folder)) return {};
  halyard::transfer::MakeDestinationName(path, u"mp3");
  return std::u16string(path.view());
}

// The name as one lookup per candidate finds it.
std::u16string LookedUp(const std::u16string& folder) {
  for (int i = 0; i < 26 * 26 * 26 * 26; ++i) {
    const std::u16string candidate = folder + NameNumber(i) + u".mp3";
    std::uint32_t attributes = 0;
    if (!halyard::platform::Current().FindEntry(candidate.c_str(), &attributes)) return candidate;
  }
  return folder;
}

void NamingAmongTakenAgainstEmpty(benchmark::State& state) {
  test::DriveEnv env;
  const std::u16string root = env.Mount('E', halyard::platform::DriveType::Removable);
  const std::u16string empty = root + u"Empty\\";
  const std::u16string full = root + u"Full\\";
  test::MakeFolder(root + u"Empty");
  test::MakeFolder(root + u"Full");
  if (!FillFolder(full, kTaken) || Named(full) != full + NameNumber(kTaken) + u".mp3" ||
      LookedUp(full) != Named(full)) {
    state.SkipWithError("the folders could not be made or named");
    return;
  }
  Clock::duration emptyTime{};
  Clock::duration fullTime{};
  for (auto _ : state) {
    const auto start = Clock::now();
    benchmark::DoNotOptimize(Named(empty));
    const auto middle = Clock::now();
    benchmark::DoNotOptimize(Named(full));
    const auto end = Clock::now();
    emptyTime += middle - start;
    fullTime += end - middle;
  }
  // One lookup per name, once: the cost the listing replaces.
  const auto start = Clock::now();
  benchmark::DoNotOptimize(LookedUp(full));
  const auto lookups = Clock::now() - start;
  state.counters["empty_us"] = PerIteration(emptyTime, state, 1e6);
  state.counters["taken_us"] = PerIteration(fullTime, state, 1e6);
  state.counters["lookups_us"] = Seconds(lookups) * 1e6;
  state.counters["ratio"] = Seconds(fullTime) / Seconds(emptyTime);
}
BENCHMARK(NamingAmongTakenAgainstEmpty)->Unit(benchmark::kMicrosecond);

// A device on `letter` with two tracks and an F23 holding `taken` files.
std::u16string MakeDevice(test::DriveEnv& env, char letter, int taken,
                          const std::vector<std::byte>& database) {
  const std::u16string root = env.Mount(letter, halyard::platform::DriveType::Removable);
  env.MakeDevice(root, database);
  test::MakeFolder(root + u"iPod_Control\\Music");
  test::MakeFolder(root + u"iPod_Control\\Music\\F23");
  if (!FillFolder(root + u"iPod_Control\\Music\\F23\\", taken)) return {};
  return root;
}

// Adds `source` to the device, then puts the device back as it was (untimed).
Clock::duration AddOnce(const std::u16string& source, const std::u16string& root,
                        const std::vector<std::byte>& database, bool& failed) {
  TrackEntry entry{};
  const auto start = Clock::now();
  const std::int32_t result =
      KvWriteMusicEx(Q(source), Q(u"Song"), 180000, Q(root), &entry, nullptr, nullptr);
  const auto time = Clock::now() - start;
  if (result != 0) failed = true;
  test::RemoveFile(std::u16string(reinterpret_cast<const char16_t*>(entry.devicePath)));
  test::RemoveFile(test::DatabasePath(root) + u".bak");
  test::WriteBytes(test::DatabasePath(root), database);
  // F23 looks as it does on a device that a host filled in an earlier session: last changed an
  // hour ago, not a moment ago by this loop.
  if (const auto folder = halyard::platform::EmulatedPlatform::Instance().HostPath(
          (root + u"iPod_Control\\Music\\F23").c_str())) {
    std::error_code ec;
    std::filesystem::last_write_time(
        *folder, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1), ec);
  }
  return time;
}

void AddTo10000AgainstEmpty(benchmark::State& state) {
  test::DriveEnv env;
  test::DatabaseShape shape;
  shape.tracks = test::SimpleTracks(2);
  const std::vector<std::byte> database = test::BuildDatabase(shape).bytes;
  const std::u16string empty = MakeDevice(env, 'E', 0, database);
  const std::u16string full = MakeDevice(env, 'G', kTaken, database);
  const std::u16string media = env.Mount('H', halyard::platform::DriveType::Fixed);
  const std::u16string source = media + u"song.mp3";
  std::vector<std::byte> bytes(static_cast<std::size_t>(state.range(0)));
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::byte>(i * 31);
  if (empty.empty() || full.empty() || !test::WriteBytes(source, bytes)) {
    state.SkipWithError("the devices could not be made");
    return;
  }
  bool failed = false;
  Clock::duration emptyTime{};
  Clock::duration fullTime{};
  for (auto _ : state) {
    emptyTime += AddOnce(source, empty, database, failed);
    fullTime += AddOnce(source, full, database, failed);
  }
  // The platform calls of one add: the same on both devices, whatever F23 holds.
  const auto callsOf = [&](const std::u16string& root) {
    halyard::platform::FaultPlatform counter(halyard::platform::Native());
    {
      const halyard::test::InstalledPlatform installed(counter);
      (void)AddOnce(source, root, database, failed);
    }
    return counter.TotalCalls();
  };
  state.counters["calls_empty"] = callsOf(empty);
  state.counters["calls_taken"] = callsOf(full);
  if (failed) state.SkipWithError("an add failed");
  state.counters["empty_ms"] = PerIteration(emptyTime, state, 1e3);
  state.counters["taken_ms"] = PerIteration(fullTime, state, 1e3);
  state.counters["ratio"] = Seconds(fullTime) / Seconds(emptyTime);
}
BENCHMARK(AddTo10000AgainstEmpty)
    ->ArgName("bytes")
    ->Arg(4 << 20)
    ->Arg(64 << 10)
    ->Unit(benchmark::kMillisecond);

void CopyAgainstCp(benchmark::State& state) {
  test::DriveEnv env;
  const std::u16string root = env.Mount('E', halyard::platform::DriveType::Fixed);
  const std::u16string source = root + u"source.bin";
  const std::u16string copy = root + u"copy.bin";
  std::vector<std::byte> bytes(64u << 20);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::byte>(i * 131 >> 3);
  auto& emulation = halyard::platform::EmulatedPlatform::Instance();
  const auto hostSource = emulation.HostPath(source.c_str());
  const auto hostCopy = emulation.HostPath((root + u"cp.bin").c_str());
  if (!test::WriteBytes(source, bytes) || !hostSource || !hostCopy) {
    state.SkipWithError("the source could not be made");
    return;
  }
  const std::string cp = "cp '" + hostSource->string() + "' '" + hostCopy->string() + "'";
  bool failed = false;
  Clock::duration copyTime{};
  Clock::duration cpTime{};
  for (auto _ : state) {
    const auto start = Clock::now();
    failed |= KvCopyFile(Q(source), Q(copy), nullptr) != 1;
    const auto middle = Clock::now();
    failed |= std::system(cp.c_str()) != 0;
    const auto end = Clock::now();
    copyTime += middle - start;
    cpTime += end - middle;
  }
  if (failed || test::ReadBytes(copy) != bytes) state.SkipWithError("a copy failed");
  state.counters["copy_ms"] = PerIteration(copyTime, state, 1e3);
  state.counters["cp_ms"] = PerIteration(cpTime, state, 1e3);
  state.counters["ratio"] = Seconds(copyTime) / Seconds(cpTime);
}
BENCHMARK(CopyAgainstCp)->Unit(benchmark::kMillisecond);

}  // namespace
