// Cover art on the way in: KvAddTrack of an MP3 that holds a 1,000 x 1,000 JPEG front cover
// (ID3v2 APIC, as ffmpeg embeds it) on a classic whose database holds 10,000 tracks, against the
// same add of the same MP3 without the picture; goal a ratio of at most 1.5. The picture is
// decoded, scaled to each of the classic's four formats, appended to their .ithmb files and
// entered in a new ArtworkDB. Only where libgpod (the database) and ffmpeg (the files) are found.
#include <benchmark/benchmark.h>

#include "gpod_device.h"

#if defined(HALYARD_BENCH_LIBGPOD)
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "Qo_Halyard.h"
#include "support/test_data.h"

namespace {

using namespace halyard::bench;
namespace fs = std::filesystem;

// Two MP3s made by ffmpeg from one song: one with the cover, one without; empty when ffmpeg
// failed.
struct Songs {
  std::vector<std::byte> withCover;
  std::vector<std::byte> plain;
};

Songs MakeSongs() {
  const fs::path folder =
      fs::temp_directory_path() / ("halyard-bench-art-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const std::string song = test::TestDataPath("cbr64-mono.mp3");
  const std::string ff = "ffmpeg -nostdin -hide_banner -loglevel error -y ";
  const std::string cover = (folder / "cover.jpg").string();
  const std::string withCover = (folder / "with-cover.mp3").string();
  const std::string plain = (folder / "plain.mp3").string();
  // Grain over ffmpeg's test picture gives it the detail of a photographed cover: a baseline
  // 4:2:0 JPEG of about 225 KB at ffmpeg's usual quality (the picture alone is 65 KB).
  const bool made =
      std::system((ff +
                   "-f lavfi -i testsrc2=size=1000x1000:rate=1 "
                   "-vf noise=alls=16:allf=u:all_seed=1 -frames:v 1 -q:v 3 '" +
                   cover + "'")
                      .c_str()) == 0 &&
      std::system((ff + "-i '" + song + "' -i '" + cover +
                   "' -map 0:a -map 1:v -c copy -id3v2_version 3 -metadata:s:v "
                   "comment='Cover (front)' '" +
                   withCover + "'")
                      .c_str()) == 0 &&
      std::system(
          (ff + "-i '" + song + "' -map 0:a -c copy -id3v2_version 3 '" + plain + "'").c_str()) ==
          0;
  Songs songs;
  if (made) {
    songs.withCover = test::FileBytes(withCover);
    songs.plain = test::FileBytes(plain);
  }
  fs::remove_all(folder);
  return songs;
}

// The folder the drive E: of `device` stands for: the test drives are folders named in the
// emulated platform's drive table.
std::optional<fs::path> HostRoot(const BenchDevice& device) {
  const std::string table = device.env.ChildDriveTable();
  const std::string key = "E=removable:";
  const std::size_t start = table.find(key);
  if (start == std::string::npos) return std::nullopt;
  const std::size_t end = table.find(';', start);
  return fs::path(table.substr(
      start + key.size(), end == std::string::npos ? std::string::npos : end - start - key.size()));
}

void ExtendedAddWithCoverAgainstWithout(benchmark::State& state) {
  static const Songs songs = MakeSongs();
  if (songs.withCover.empty() || songs.plain.empty()) {
    state.SkipWithError("ffmpeg did not make the songs");
    return;
  }
  BenchDevice device;
  const auto host = HostRoot(device);
  const std::u16string withCover = device.media + u"with-cover.mp3";
  const std::u16string plain = device.media + u"plain.mp3";
  // A classic, its signing key in SysInfo: every write is signed.
  const bool ok = device.ok && host && test::MakeFolder(device.root + u"iPod_Control\\Device") &&
                  test::WriteText(device.root + u"iPod_Control\\Device\\SysInfo",
                                  "ModelNumStr: xB147\nFirewireGuid: 0x000A27001A2B3C4D\n") &&
                  test::WriteBytes(withCover, songs.withCover) &&
                  test::WriteBytes(plain, songs.plain);
  if (!ok) {
    state.SkipWithError("the device could not be made");
    return;
  }
  const fs::path artwork = *host / "iPod_Control" / "Artwork";
  // One add, timed alone; then the device as it was. Why it does not count, if it does not: the
  // add failed, or the ArtworkDB it leaves is not what `picture` says it should be.
  const auto add = [&](const std::u16string& source, bool picture,
                       Clock::duration& spent) -> std::string {
    TrackDetails added{};
    added.structSize = sizeof added;
    const auto start = Clock::now();
    const std::int32_t result =
        KvAddTrack(Q(source), nullptr, Q(device.root), &added, nullptr, nullptr);
    spent += Clock::now() - start;
    std::error_code error;
    const bool art = fs::exists(artwork / "ArtworkDB", error);
    test::RemoveFile(std::u16string(reinterpret_cast<const char16_t*>(added.devicePath)));
    device.Reset();
    fs::remove_all(artwork, error);
    if (result != QO_RESULT_OK) return "KvAddTrack returned " + std::to_string(result);
    if (art != picture)
      return picture ? "the add wrote no ArtworkDB" : "the add wrote an ArtworkDB";
    return "";
  };
  Clock::duration ours{};
  Clock::duration reference{};
  for (auto _ : state) {
    for (const auto& why : {add(withCover, true, ours), add(plain, false, reference)}) {
      if (!why.empty()) {
        state.SkipWithError(why.c_str());
        return;
      }
    }
  }
  Report(state, ours, reference, "cover_ms", "plain_ms");
}
BENCHMARK(ExtendedAddWithCoverAgainstWithout)->Unit(benchmark::kMillisecond);

}  // namespace
#endif
