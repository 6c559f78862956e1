// The playlist exports on 10,000-track devices: the database libgpod writes (eight data sets, a
// playlist "Some" of every tenth track, podcasts, a smart playlist) and a desktop program's
// layout (three data sets, sort indexes and a jump table, "Some" the same).
//   - KvCreatePlaylist (a playlist of 1,000 tracks), KvUpdatePlaylist ("Some" renamed and
//     refilled with 1,000 others) and KvDeletePlaylist ("Some"), each against copying the
//     database file once (read whole, write whole with a flush). Goal: a ratio of at most 1.3.
//   - KvListPlaylists and KvGetPlaylistTracks (the master's 10,000 items) against libgpod's
//     parse of the same file from the page cache, on the database libgpod wrote. Goal: a ratio
//     of at most 0.1.
// Only where libgpod was found.
#include <benchmark/benchmark.h>

#include "gpod_device.h"

#if defined(HALYARD_BENCH_LIBGPOD)
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Qo_Halyard.h"
#include "platform/emulated/emulated_platform.h"
#include "platform/platform.h"
#include "support/db_builder.h"

namespace {

using namespace halyard::bench;

constexpr std::int32_t kMembers = 1000;

std::u16string Wide(const std::string& text) {
  return std::u16string(text.begin(), text.end());
}

// 10,000 tracks with their texts in three data sets, the master with sort indexes and a jump
// table, and "Some" of every tenth track.
std::vector<std::byte> DesktopDatabase() {
  test::DatabaseShape shape{
      .dataSetCount = 3,
      .masterIndexes = {test::MasterIndex::Sort, test::MasterIndex::Jump, test::MasterIndex::Sort}};
  test::PlaylistShape some{u"Some", {}};
  for (int i = 0; i < kGpodTracks; ++i) {
    test::TrackShape track = test::SimpleTrack(i + 1, u"A song of the device " + Wide(Number(i)));
    track.headerLength = 584;
    track.otherStrings = {{4, u"Artist " + Wide(Number(i % 300))},
                          {3, u"Album " + Wide(Number(i % 800))},
                          {5, u"Genre " + Wide(Number(i % 20))},
                          {6, u"MPEG audio file"}};
    shape.tracks.push_back(std::move(track));
    if (i % 10 == 0) some.items.push_back(i + 1);
  }
  shape.playlists = {some};
  return test::BuildDatabase(shape).bytes;
}

std::vector<std::byte> DatabaseOf(const benchmark::State& state) {
  return state.range(0) == 0 ? LibgpodDatabase() : DesktopDatabase();
}

void Layouts(benchmark::internal::Benchmark* bench) {
  bench->ArgName("desktop")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
}

// The device's track ids, in database order, and the playlists as the exports list them.
struct Listed {
  std::vector<std::int32_t> trackIds;
  std::vector<PlaylistDetails> playlists;

  explicit Listed(const std::u16string& root) {
    std::vector<TrackDetails> tracks(kGpodTracks);
    tracks[0].structSize = sizeof(TrackDetails);
    const std::int32_t count = KvListTracks(Q(root), tracks.data(), kGpodTracks, nullptr);
    for (std::int32_t i = 0; i < count; ++i) trackIds.push_back(tracks[i].trackId);
    playlists.resize(16);
    playlists[0].structSize = sizeof(PlaylistDetails);
    const std::int32_t listed = KvListPlaylists(Q(root), playlists.data(), 16);
    playlists.resize(static_cast<std::size_t>(listed > 0 ? listed : 0));
  }
  std::optional<std::uint64_t> Named(const std::u16string& name) const {
    for (const PlaylistDetails& playlist : playlists) {
      if (std::u16string(reinterpret_cast<const char16_t*>(playlist.name)) == name) {
        return playlist.playlistId;
      }
    }
    return std::nullopt;
  }
  // Every tenth track from `first` on: 1,000 ids.
  std::vector<std::int32_t> Tenth(std::size_t first) const {
    std::vector<std::int32_t> ids;
    for (std::size_t i = first; i < trackIds.size(); i += 10) ids.push_back(trackIds[i]);
    return ids;
  }
};

// Times `write` (which returns its result) against one copy of the backup it leaves, resetting
// the database after each.
template <typename Write>
void AgainstOneCopy(benchmark::State& state, BenchDevice& device, const char* figure, Write write) {
  Clock::duration ours{};
  Clock::duration reference{};
  for (auto _ : state) {
    const auto start = Clock::now();
    const std::int32_t result = write();
    const auto middle = Clock::now();
    const bool copied = device.CopyBackupOnce();
    const auto end = Clock::now();
    if (result != QO_RESULT_OK || !copied) {
      state.SkipWithError("the write or the copy failed");
      return;
    }
    ours += middle - start;
    reference += end - middle;
    device.Reset();
  }
  Report(state, ours, reference, figure);
}

void CreatePlaylistAgainstOneCopy(benchmark::State& state) {
  BenchDevice device(DatabaseOf(state));
  const Listed listed(device.root);
  const auto members = listed.Tenth(3);
  if (!device.ok || members.size() != kMembers) {
    state.SkipWithError("the device could not be made or listed");
    return;
  }
  AgainstOneCopy(state, device, "create_ms", [&] {
    std::uint64_t id = 0;
    return KvCreatePlaylist(Q(device.root), Q(u"New"), members.data(), kMembers, &id, nullptr);
  });
}
BENCHMARK(CreatePlaylistAgainstOneCopy)->Apply(Layouts);

void UpdatePlaylistAgainstOneCopy(benchmark::State& state) {
  BenchDevice device(DatabaseOf(state));
  const Listed listed(device.root);
  const auto some = listed.Named(u"Some");
  const auto members = listed.Tenth(5);
  if (!device.ok || !some || members.size() != kMembers) {
    state.SkipWithError("the device could not be made or listed");
    return;
  }
  AgainstOneCopy(state, device, "update_ms", [&] {
    return KvUpdatePlaylist(Q(device.root), *some, Q(u"Other"), members.data(), kMembers, nullptr);
  });
}
BENCHMARK(UpdatePlaylistAgainstOneCopy)->Apply(Layouts);

void DeletePlaylistAgainstOneCopy(benchmark::State& state) {
  BenchDevice device(DatabaseOf(state));
  const auto some = Listed(device.root).Named(u"Some");
  if (!device.ok || !some) {
    state.SkipWithError("the device could not be made or listed");
    return;
  }
  AgainstOneCopy(state, device, "delete_ms",
                 [&] { return KvDeletePlaylist(Q(device.root), *some, nullptr); });
}
BENCHMARK(DeletePlaylistAgainstOneCopy)->Apply(Layouts);

// Against libgpod's parse, only the database libgpod wrote: parsing another program's layout
// takes libgpod far longer, which would flatter the ratio.
void LibgpodLayout(benchmark::internal::Benchmark* bench) {
  bench->ArgName("desktop")->Arg(0)->Unit(benchmark::kMillisecond);
}

// Times `read` against libgpod parsing the device's database file.
template <typename Read>
void AgainstLibgpodParse(benchmark::State& state, const char* figure, Read read) {
  BenchDevice device(DatabaseOf(state));
  auto& emulated = static_cast<halyard::platform::EmulatedPlatform&>(halyard::platform::Native());
  const auto hostDatabase = emulated.HostPath(device.Database().c_str());
  const Listed listed(device.root);
  if (!device.ok || !hostDatabase || listed.playlists.empty() ||
      !read(device.root, listed.playlists[0].playlistId)) {
    state.SkipWithError("the device could not be made or read");
    return;
  }
  Clock::duration ours{};
  Clock::duration reference{};
  for (auto _ : state) {
    const auto start = Clock::now();
    benchmark::DoNotOptimize(read(device.root, listed.playlists[0].playlistId));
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
  Report(state, ours, reference, figure, "libgpod_ms");
}

void ListPlaylistsAgainstLibgpodParse(benchmark::State& state) {
  std::vector<PlaylistDetails> playlists(16);
  playlists[0].structSize = sizeof(PlaylistDetails);
  AgainstLibgpodParse(state, "list_ms", [&](const std::u16string& root, std::uint64_t) {
    return KvListPlaylists(Q(root), playlists.data(), 16) > 0;
  });
}
BENCHMARK(ListPlaylistsAgainstLibgpodParse)->Apply(LibgpodLayout);

void PlaylistTracksAgainstLibgpodParse(benchmark::State& state) {
  std::vector<std::int32_t> ids(kGpodTracks);
  AgainstLibgpodParse(state, "tracks_ms", [&](const std::u16string& root, std::uint64_t master) {
    return KvGetPlaylistTracks(Q(root), master, ids.data(), kGpodTracks) == kGpodTracks;
  });
}
BENCHMARK(PlaylistTracksAgainstLibgpodParse)->Apply(LibgpodLayout);

}  // namespace
#endif
