// KvListTracks on a device of 10,000 tracks against libgpod's parse of the same database, from
// the page cache (goal: a ratio of at most 0.5; it opens no track file, so it should be far
// ahead). Each track has a title, artist, album, album artist, genre, composer and location, as
// a desktop program writes them, in a database of three data sets with sort indexes. Reports
// `ratio`: the listing's time over libgpod's.
#if defined(HALYARD_BENCH_LIBGPOD)
#include <benchmark/benchmark.h>
#include <gpod/itdb.h>

#include <chrono>
#include <string>
#include <vector>

#include "Qo_Halyard.h"
#include "platform/emulated/emulated_platform.h"
#include "platform/platform.h"
#include "support/db_builder.h"
#include "support/drive_env.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace test = halyard::test;

constexpr int kTracks = 10000;

std::u16string Number(int value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

test::ByteVector TenThousandTracks() {
  test::DatabaseShape shape{
      .dataSetCount = 3,
      .masterIndexes = {test::MasterIndex::Sort, test::MasterIndex::Jump, test::MasterIndex::Sort}};
  for (int i = 0; i < kTracks; ++i) {
    test::TrackShape track = test::SimpleTrack(i + 1, u"A song of the device " + Number(i));
    track.headerLength = 584;
    track.otherStrings = {
        {4, u"Artist " + Number(i % 300)},        {3, u"Album " + Number(i % 800)},
        {22, u"Album Artist " + Number(i % 300)}, {5, u"Genre " + Number(i % 20)},
        {12, u"Composer " + Number(i % 500)},     {6, u"MPEG audio file"}};
    shape.tracks.push_back(std::move(track));
  }
  return test::BuildDatabase(shape).bytes;
}

void ListTracksAgainstLibgpodParse(benchmark::State& state) {
  test::DriveEnv env;
  const std::u16string root = env.Mount('E', halyard::platform::DriveType::Removable);
  env.MakeDevice(root, TenThousandTracks());
  auto& emulated = static_cast<halyard::platform::EmulatedPlatform&>(halyard::platform::Native());
  const auto hostDatabase = emulated.HostPath(test::DatabasePath(root).c_str());
  const auto* drive = reinterpret_cast<const QoChar*>(root.c_str());
  std::vector<TrackDetails> tracks(kTracks);
  tracks[0].structSize = sizeof(TrackDetails);
  if (!hostDatabase || KvListTracks(drive, tracks.data(), kTracks, nullptr) != kTracks) {
    state.SkipWithError("the device could not be made or listed");
    return;
  }
  Clock::duration ours{};
  Clock::duration reference{};
  for (auto _ : state) {
    const auto start = Clock::now();
    benchmark::DoNotOptimize(KvListTracks(drive, tracks.data(), kTracks, nullptr));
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
  const auto ms = [&](Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count() /
           static_cast<double>(state.iterations());
  };
  state.counters["list_ms"] = ms(ours);
  state.counters["libgpod_ms"] = ms(reference);
  state.counters["ratio"] = ms(ours) / ms(reference);
}
BENCHMARK(ListTracksAgainstLibgpodParse)->Unit(benchmark::kMillisecond);

}  // namespace
#endif
