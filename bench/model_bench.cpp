// The database model on a database of 10,000 tracks (six string records each, the master
// playlist and a playlist of every tenth track), in memory: reading the image into the model and
// writing it back, unchanged and with one track added, against copying the image's bytes once.
// What the writers pay for the model, apart from their own work and the disk.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "itdb/buffer.h"
#include "itdb/database_model.h"
#include "support/db_builder.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace test = halyard::test;
namespace model = halyard::itdb::model;

constexpr int kTracks = 10000;

double Seconds(Clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

halyard::itdb::Buffer Image() {
  std::vector<test::TrackShape> tracks;
  std::vector<std::int32_t> tenth;
  for (int i = 1; i <= kTracks; ++i) {
    test::TrackShape track =
        test::SimpleTrack(i, u"Song " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)));
    track.otherStrings = {{4, u"Artist"}, {3, u"Album"}, {5, u"Genre"}, {6, u"MPEG audio file"}};
    tracks.push_back(std::move(track));
    if (i % 10 == 0) tenth.push_back(i);
  }
  const auto built =
      test::BuildDatabase({.dataSetCount = 3, .tracks = tracks, .playlists = {{u"Some", tenth}}});
  auto image = halyard::itdb::Buffer::Allocate(built.bytes.size());
  if (!image.empty()) std::memcpy(image.data(), built.bytes.data(), built.bytes.size());
  return image;
}

// The reference: the image's bytes copied once into a new buffer.
model::Bytes CopyOf(const halyard::itdb::Buffer& image) {
  return model::Bytes(image.bytes().begin(), image.bytes().end());
}

void Run(benchmark::State& state, bool addOne) {
  const halyard::itdb::Buffer image = Image();
  Clock::duration ours{};
  Clock::duration reference{};
  for (auto _ : state) {
    const auto start = Clock::now();
    auto database = model::ParseDatabase(image);
    if (database && addOne) {
      auto& tracks = model::TrackList(*database)->children;
      tracks.push_back(tracks.back());
      tracks.back().SetU32(16, kTracks + 1);
    }
    const auto written = database ? model::Serialize(*database) : std::nullopt;
    const auto middle = Clock::now();
    const auto copy = CopyOf(image);
    const auto end = Clock::now();
    if (!written || copy.size() != image.size()) {
      state.SkipWithError("the database was not read or written");
      return;
    }
    benchmark::DoNotOptimize(written->data());
    benchmark::DoNotOptimize(copy.data());
    ours += middle - start;
    reference += end - middle;
  }
  const auto iterations = static_cast<double>(state.iterations());
  state.counters["model_ms"] = Seconds(ours) * 1e3 / iterations;
  state.counters["copy_ms"] = Seconds(reference) * 1e3 / iterations;
  state.counters["ratio"] = Seconds(ours) / Seconds(reference);
}

void ModelRoundTripAgainstCopy(benchmark::State& state) {
  Run(state, false);
}
BENCHMARK(ModelRoundTripAgainstCopy)->Unit(benchmark::kMillisecond);

void ModelAddOneAgainstCopy(benchmark::State& state) {
  Run(state, true);
}
BENCHMARK(ModelAddOneAgainstCopy)->Unit(benchmark::kMillisecond);

}  // namespace
