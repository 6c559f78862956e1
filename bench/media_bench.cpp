// Media inspection against its references, from the page cache:
// - the MP3 walk over a 10-minute 320 kbit/s file against reading that file whole with 1 MiB
//   reads (goal: at most 1.5 times as long);
// - an MP4 inspection of a file with 500 MB of media data against the same movie with 1 MB
//   (goal: the same cost, since only headers are read), with moov before and after mdat;
// - KvGetFileInfo of the 10-minute MP3 in a process of its own (bench_host.cpp) against `cat`
//   of it, as whole processes with their output thrown away (goal: at most 1.2 times the
//   processor time);
// - KvGetFileInfo and then KvGetFileTags of it, as `halyard info` calls them, against `cat`
//   (goal: at most 1.3 times);
// - KvGetFileTags of 200 tagged MP3 files of about 4 MB in one process, as `halyard tags` reads
//   them, against a program over TagLib reading the same files (goal: at most as long).
// The files are made in a temporary drive when the benchmark starts and removed afterwards. Each
// benchmark reports `ratio`: its figure over its reference.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "../tests/media/media_bytes.h"
#include "../tests/media/tag_bytes.h"
#include "Qo_Halyard.h"
#include "platform/emulated/emulated_platform.h"
#include "platform/file.h"
#include "process.h"

namespace {

namespace media = halyard::test::media;
using Clock = std::chrono::steady_clock;

// 320 kbit/s at 44.1 kHz: 144 * 320000 / 44100 = 1044.9 bytes a frame, so most frames carry the
// padding byte. 600 s make 22969 frames, about 24 MB.
media::Bytes TenMinutesOf320k() {
  constexpr std::uint32_t kUnpadded = 0xFFFBE000;
  constexpr std::uint32_t kPadded = 0xFFFBE200;
  constexpr int kFrames = 22969;
  media::Bytes bytes;
  bytes.reserve(static_cast<std::size_t>(kFrames) * 1045);
  std::uint64_t owed = 0;  // padding owed, in units of 1/44100 byte
  std::uint32_t noise = 12345;
  for (int i = 0; i < kFrames; ++i) {
    owed += 144u * 320000u % 44100u;
    const bool padded = owed >= 44100;
    if (padded) owed -= 44100;
    const std::size_t length = padded ? 1045 : 1044;
    const media::Bytes header = media::U32(padded ? kPadded : kUnpadded);
    bytes.insert(bytes.end(), header.begin(), header.end());
    for (std::size_t j = 4; j < length; ++j) {
      noise = noise * 1103515245u + 12345u;
      bytes.push_back(std::byte(noise >> 24));
    }
  }
  return bytes;
}

media::Bytes Moov() {
  return media::Box("moov", {media::Mvhd(1000, 600000), media::Trak(media::VideoTrack{}),
                             media::Trak(media::AudioTrack{})});
}

// A file whose mdat holds `payload` bytes, written sparsely: only the boxes are real bytes.
std::u16string WriteMovie(const std::u16string& path, std::uint64_t payload, bool moovFirst) {
  const media::Bytes head = moovFirst ? media::Cat({media::Ftyp(), Moov()}) : media::Ftyp();
  const media::Bytes mdatHeader =
      media::Cat({media::U32(static_cast<std::uint32_t>(payload + 8)), media::Text("mdat")});
  if (!halyard::test::WriteBytes(path, media::Cat({head, mdatHeader}))) return {};
  const auto host = halyard::platform::EmulatedPlatform::Instance().HostPath(path.c_str());
  if (!host) return {};
  std::filesystem::resize_file(*host, head.size() + mdatHeader.size() + payload);
  if (!moovFirst) {
    std::ofstream out(*host, std::ios::binary | std::ios::app);
    const media::Bytes moov = Moov();
    out.write(reinterpret_cast<const char*>(moov.data()),
              static_cast<std::streamsize>(moov.size()));
  }
  return path;
}

double Seconds(Clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

// The reference's reads go to a buffer on a 64-byte boundary, as `cat`'s do: the kernel copies
// into one that is not several times slower.
class ReadBuffer {
 public:
  explicit ReadBuffer(std::size_t size) : storage_(size + kAlignment), size_(size) {}
  std::span<char> Span() {
    const auto address = reinterpret_cast<std::uintptr_t>(storage_.data());
    return {storage_.data() + (kAlignment - address % kAlignment) % kAlignment, size_};
  }

 private:
  static constexpr std::size_t kAlignment = 64;
  std::vector<char> storage_;
  std::size_t size_;
};

std::uint32_t ReadWhole(const std::u16string& path, std::span<char> buffer) {
  halyard::File file;
  if (!file.Open(path.c_str())) return 0;
  std::uint32_t total = 0;
  for (;;) {
    const std::uint32_t count = file.Read(buffer.data(), static_cast<std::uint32_t>(buffer.size()));
    if (count == 0) break;
    total += count;
  }
  return total;
}

std::uint32_t Inspect(const std::u16string& path) {
  MediaInfo info{};
  if (KvGetFileInfo(reinterpret_cast<const QoChar*>(path.c_str()), &info) != 1) return 0;
  return info.durationMs;
}

void Mp3WalkAgainstReadingWhole(benchmark::State& state) {
  halyard::test::DriveEnv env;
  const std::u16string root = env.Mount('E', halyard::platform::DriveType::Fixed);
  const std::u16string path = root + u"ten-minutes.mp3";
  if (!halyard::test::WriteBytes(path, TenMinutesOf320k())) {
    state.SkipWithError("the MP3 could not be written");
    return;
  }
  ReadBuffer storage(1 << 20);
  const std::span<char> buffer = storage.Span();
  (void)ReadWhole(path, buffer);  // into the page cache
  Clock::duration walk{};
  Clock::duration read{};
  for (auto _ : state) {
    const auto start = Clock::now();
    benchmark::DoNotOptimize(Inspect(path));
    const auto middle = Clock::now();
    benchmark::DoNotOptimize(ReadWhole(path, buffer));
    const auto end = Clock::now();
    walk += middle - start;
    read += end - middle;
  }
  const std::uint32_t ms = Inspect(path);
  if (ms < 599000 || ms > 601000) state.SkipWithError("the walk did not see 10 minutes");
  state.counters["walk_ms"] =
      benchmark::Counter(Seconds(walk) * 1000.0 / static_cast<double>(state.iterations()));
  state.counters["read_ms"] =
      benchmark::Counter(Seconds(read) * 1000.0 / static_cast<double>(state.iterations()));
  state.counters["ratio"] = Seconds(walk) / Seconds(read);
}
BENCHMARK(Mp3WalkAgainstReadingWhole)->Unit(benchmark::kMillisecond);

void Mp3InfoProcessAgainstCat(benchmark::State& state) {
  halyard::test::DriveEnv env;
  const std::u16string root = env.Mount('E', halyard::platform::DriveType::Fixed);
  const std::u16string path = root + u"ten-minutes.mp3";
  const auto host = halyard::test::WriteBytes(path, TenMinutesOf320k())
                        ? halyard::platform::EmulatedPlatform::Instance().HostPath(path.c_str())
                        : std::nullopt;
  if (!host) {
    state.SkipWithError("the MP3 could not be written");
    return;
  }
  const std::vector<std::string> info = {HALYARD_BENCH_HOST, "info", host->string()};
  const std::vector<std::string> cat = {"cat", host->string()};
  (void)halyard::bench::RunProcess(cat);  // into the page cache
  halyard::bench::ProcessCost ours{.ok = true};
  halyard::bench::ProcessCost reference{.ok = true};
  for (auto _ : state) {
    ours += halyard::bench::RunProcess(info);
    reference += halyard::bench::RunProcess(cat);
  }
  if (!ours.ok || !reference.ok) {
    state.SkipWithError("halyard info or cat failed");
    return;
  }
  const auto perRun = [&](double seconds) {
    return seconds * 1e3 / static_cast<double>(state.iterations());
  };
  state.counters["info_cpu_ms"] = perRun(ours.cpuSeconds);
  state.counters["cat_cpu_ms"] = perRun(reference.cpuSeconds);
  state.counters["wall_ratio"] = ours.wallSeconds / reference.wallSeconds;
  state.counters["ratio"] = ours.cpuSeconds / reference.cpuSeconds;
}
BENCHMARK(Mp3InfoProcessAgainstCat)->Unit(benchmark::kMillisecond);

// Runs `ours` and `reference` in turns and reports their processor times and ratio.
void CompareProcesses(benchmark::State& state, const std::vector<std::string>& ours,
                      const std::vector<std::string>& reference, const char* oursName,
                      const char* referenceName) {
  (void)halyard::bench::RunProcess(reference);  // the files into the page cache
  halyard::bench::ProcessCost ourCost{.ok = true};
  halyard::bench::ProcessCost referenceCost{.ok = true};
  for (auto _ : state) {
    ourCost += halyard::bench::RunProcess(ours);
    referenceCost += halyard::bench::RunProcess(reference);
  }
  if (!ourCost.ok || !referenceCost.ok) {
    state.SkipWithError("a process failed");
    return;
  }
  const auto perRun = [&](double seconds) {
    return seconds * 1e3 / static_cast<double>(state.iterations());
  };
  state.counters[std::string(oursName) + "_cpu_ms"] = perRun(ourCost.cpuSeconds);
  state.counters[std::string(referenceName) + "_cpu_ms"] = perRun(referenceCost.cpuSeconds);
  state.counters["wall_ratio"] = ourCost.wallSeconds / referenceCost.wallSeconds;
  state.counters["ratio"] = ourCost.cpuSeconds / referenceCost.cpuSeconds;
}

void Mp3InfoAndTagsProcessAgainstCat(benchmark::State& state) {
  halyard::test::DriveEnv env;
  const std::u16string root = env.Mount('E', halyard::platform::DriveType::Fixed);
  const std::u16string path = root + u"ten-minutes.mp3";
  const auto host = halyard::test::WriteBytes(path, TenMinutesOf320k())
                        ? halyard::platform::EmulatedPlatform::Instance().HostPath(path.c_str())
                        : std::nullopt;
  if (!host) {
    state.SkipWithError("the MP3 could not be written");
    return;
  }
  CompareProcesses(state, {HALYARD_BENCH_HOST, "info-tags", host->string()},
                   {"cat", host->string()}, "info", "cat");
}
BENCHMARK(Mp3InfoAndTagsProcessAgainstCat)->Unit(benchmark::kMillisecond);

// A song as an encoder and a tagger leave it: an ID3v2.3 tag with the usual texts and some
// padding, an Info frame giving the count of the 10,000 frames of 128 kbit/s that follow (about
// 4 MB, 261 s), ID3v1 at the end.
media::Bytes TaggedSong() {
  constexpr std::uint32_t kFrames = 10000;
  const media::Bytes frames = media::Cat(
      {media::Id3Frame(3, "TIT2", media::Latin1("A song of some length")),
       media::Id3Frame(3, "TPE1", media::Utf16Bom(u"The Artist")),
       media::Id3Frame(3, "TALB", media::Latin1("The Album")),
       media::Id3Frame(3, "TCON", media::Latin1("(17)")),
       media::Id3Frame(3, "TRCK", media::Latin1("3/12")),
       media::Id3Frame(3, "TYER", media::Latin1("2024")),
       media::Id3Frame(3, "COMM", media::CommentLatin1("", "a comment")), media::Zeros(1024)});
  return media::Cat({media::Id3Tag(3, 0, frames),
                     media::InfoFrame("Info", kFrames, true, 576, 1000),
                     media::AudioFrames(kFrames),
                     media::Id3v1("A song", "The Artist", "The Album", "2024", "", 3, 17)});
}

void Mp3TagsProcessAgainstTaglib(benchmark::State& state) {
#ifdef HALYARD_BENCH_TAGLIB
  halyard::test::DriveEnv env;
  const std::u16string root = env.Mount('E', halyard::platform::DriveType::Fixed);
  const media::Bytes song = TaggedSong();
  std::vector<std::string> ours = {HALYARD_BENCH_HOST, "tags"};
  std::vector<std::string> reference = {HALYARD_BENCH_TAGLIB};
  for (int i = 0; i < 200; ++i) {
    const std::string name = "song" + std::to_string(i) + ".mp3";
    const std::u16string path = root + std::u16string(name.begin(), name.end());
    const auto host = halyard::test::WriteBytes(path, song)
                          ? halyard::platform::EmulatedPlatform::Instance().HostPath(path.c_str())
                          : std::nullopt;
    if (!host) {
      state.SkipWithError("an MP3 could not be written");
      return;
    }
    ours.push_back(host->string());
    reference.push_back(host->string());
  }
  CompareProcesses(state, ours, reference, "tags", "taglib");
#else
  state.SkipWithError("TagLib is not installed (libtag1-dev)");
#endif
}
BENCHMARK(Mp3TagsProcessAgainstTaglib)->Unit(benchmark::kMillisecond);

void Mp4LargeAgainstSmall(benchmark::State& state) {
  const bool moovFirst = state.range(0) != 0;
  halyard::test::DriveEnv env;
  const std::u16string root = env.Mount('E', halyard::platform::DriveType::Fixed);
  const auto small = WriteMovie(root + u"small.mp4", 1000000, moovFirst);
  const auto large = WriteMovie(root + u"large.mp4", 500000000, moovFirst);
  if (small.empty() || large.empty() || Inspect(small) == 0 || Inspect(large) == 0) {
    state.SkipWithError("the movies could not be made or inspected");
    return;
  }
  Clock::duration smallTime{};
  Clock::duration largeTime{};
  for (auto _ : state) {
    const auto start = Clock::now();
    benchmark::DoNotOptimize(Inspect(small));
    const auto middle = Clock::now();
    benchmark::DoNotOptimize(Inspect(large));
    const auto end = Clock::now();
    smallTime += middle - start;
    largeTime += end - middle;
  }
  state.counters["small_us"] =
      benchmark::Counter(Seconds(smallTime) * 1e6 / static_cast<double>(state.iterations()));
  state.counters["large_us"] =
      benchmark::Counter(Seconds(largeTime) * 1e6 / static_cast<double>(state.iterations()));
  state.counters["ratio"] = Seconds(largeTime) / Seconds(smallTime);
}
BENCHMARK(Mp4LargeAgainstSmall)
    ->ArgName("moov_first")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
