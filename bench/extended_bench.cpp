// The metadata writer against its reference, on a device whose database libgpod wrote with
// 10,000 tracks (artists, albums, genres, a playlist, podcasts, a smart playlist): KvAddTrack and
// KvDeleteTrack, each against copying the database file once (read whole, write whole with a
// flush), goal a ratio of at most 1.3; KvUpdateTrack the same, goal 1.3. Only where libgpod was
// found.
#include <benchmark/benchmark.h>

#include "gpod_device.h"

#if defined(HALYARD_BENCH_LIBGPOD)
#include <algorithm>
#include <cstdint>
#include <string>

#include "Qo_Halyard.h"
#include "support/test_data.h"

namespace {

using namespace halyard::bench;

void ExtendedAddAgainstOneCopy(benchmark::State& state) {
  BenchDevice device;
  if (!device.ok) {
    state.SkipWithError("the device could not be made");
    return;
  }
  Clock::duration ours{};
  Clock::duration reference{};
  for (auto _ : state) {
    TrackDetails added{};
    added.structSize = sizeof added;
    const auto start = Clock::now();
    const std::int32_t result =
        KvAddTrack(Q(device.source), nullptr, Q(device.root), &added, nullptr, nullptr);
    const auto middle = Clock::now();
    const bool copied = device.CopyBackupOnce();
    const auto end = Clock::now();
    if (result != QO_RESULT_OK || !copied) {
      state.SkipWithError("the add or the copy failed");
      return;
    }
    ours += middle - start;
    reference += end - middle;
    test::RemoveFile(std::u16string(reinterpret_cast<const char16_t*>(added.devicePath)));
    device.Reset();
  }
  Report(state, ours, reference, "add_ms");
}
BENCHMARK(ExtendedAddAgainstOneCopy)->Unit(benchmark::kMillisecond);

void ExtendedDeleteAgainstOneCopy(benchmark::State& state) {
  BenchDevice device;
  if (!device.ok) {
    state.SkipWithError("the device could not be made");
    return;
  }
  // libgpod numbers its tracks from 52 on: the middle one.
  constexpr std::int32_t kMiddle = 52 + kGpodTracks / 2;
  Clock::duration ours{};
  Clock::duration reference{};
  for (auto _ : state) {
    const auto start = Clock::now();
    const std::int32_t result = KvDeleteTrack(Q(device.root), kMiddle, nullptr);
    const auto middle = Clock::now();
    const bool copied = device.CopyBackupOnce();
    const auto end = Clock::now();
    if (result != QO_RESULT_OK || !copied) {
      state.SkipWithError("the deletion or the copy failed");
      return;
    }
    ours += middle - start;
    reference += end - middle;
    device.Reset();
  }
  Report(state, ours, reference, "delete_ms");
}
BENCHMARK(ExtendedDeleteAgainstOneCopy)->Unit(benchmark::kMillisecond);

// A track corrected: a new title, another artist, an album no track had (a new album item) and
// a rating, the sort indexes and jump tables following. Goal: a ratio of at most 1.3.
void ExtendedUpdateAgainstOneCopy(benchmark::State& state) {
  BenchDevice device;
  if (!device.ok) {
    state.SkipWithError("the device could not be made");
    return;
  }
  constexpr std::int32_t kMiddle = 52 + kGpodTracks / 2;
  MediaTags tags{};
  tags.structSize = sizeof tags;
  const std::u16string title = u"A corrected title";
  const std::u16string artist = u"Artist 7";
  const std::u16string album = u"An album of its own";
  std::copy(title.begin(), title.end(), tags.title);
  std::copy(artist.begin(), artist.end(), tags.artist);
  std::copy(album.begin(), album.end(), tags.album);
  constexpr std::uint32_t kFields =
      QO_FIELD_TITLE | QO_FIELD_ARTIST | QO_FIELD_ALBUM | QO_FIELD_RATING;
  Clock::duration ours{};
  Clock::duration reference{};
  for (auto _ : state) {
    const auto start = Clock::now();
    const std::int32_t result =
        KvUpdateTrack(Q(device.root), kMiddle, &tags, kFields, 80, nullptr, nullptr);
    const auto middle = Clock::now();
    const bool copied = device.CopyBackupOnce();
    const auto end = Clock::now();
    if (result != QO_RESULT_OK || !copied) {
      state.SkipWithError("the update or the copy failed");
      return;
    }
    ours += middle - start;
    reference += end - middle;
    device.Reset();
  }
  Report(state, ours, reference, "update_ms");
}
BENCHMARK(ExtendedUpdateAgainstOneCopy)->Unit(benchmark::kMillisecond);

}  // namespace
#endif
