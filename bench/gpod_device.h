// A device, by default one whose database libgpod wrote with 10,000 tracks (100 artists, 1,000
// albums, 20 genres, a playlist "Some" of every tenth track, podcasts, a smart playlist), for the
// writers' benchmarks, and their reference: copying the database file once (read whole, write whole
// with a flush). Only where libgpod was found.
#pragma once

#if defined(HALYARD_BENCH_LIBGPOD)
#include <benchmark/benchmark.h>
#include <gpod/itdb.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "Qo_Halyard.h"
#include "platform/file.h"
#include "support/drive_env.h"
#include "support/test_data.h"

namespace halyard::bench {

namespace test = halyard::test;
using Clock = std::chrono::steady_clock;

inline constexpr int kGpodTracks = 10000;
inline constexpr int kGpodFolders = 20;

inline double Seconds(Clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

inline const QoChar* Q(const std::u16string& text) {
  return reinterpret_cast<const QoChar*>(text.c_str());
}

inline std::string Number(int value) {
  return std::to_string(value);
}

// 10,000 tracks (or `tracks`) by 100 artists on 1,000 albums, as libgpod writes them.
inline std::vector<std::byte> LibgpodDatabase(int tracks = kGpodTracks) {
  Itdb_iTunesDB* db = itdb_new();
  Itdb_Playlist* master = itdb_playlist_new("iPod", FALSE);
  itdb_playlist_set_mpl(master);
  itdb_playlist_add(db, master, -1);
  Itdb_Playlist* some = itdb_playlist_new("Some", FALSE);
  itdb_playlist_add(db, some, -1);
  Itdb_Playlist* podcasts = itdb_playlist_new("Podcasts", FALSE);
  itdb_playlist_set_podcasts(podcasts);
  itdb_playlist_add(db, podcasts, -1);
  Itdb_Playlist* smart = itdb_playlist_new("Smart", TRUE);
  itdb_playlist_add(db, smart, -1);
  for (int i = 0; i < tracks; ++i) {
    Itdb_Track* track = itdb_track_new();
    track->title = g_strdup(("Song " + Number(i * 7919 % tracks)).c_str());
    track->artist = g_strdup(("Artist " + Number(i % 100)).c_str());
    track->album = g_strdup(("Album " + Number(i % 1000)).c_str());
    track->genre = g_strdup(("Genre " + Number(i % 20)).c_str());
    track->ipod_path =
        g_strdup((":iPod_Control:Music:F" + std::string(i % kGpodFolders < 10 ? "0" : "") +
                  Number(i % kGpodFolders) + ":T" + Number(i) + ".mp3")
                     .c_str());
    track->filetype = g_strdup("MPEG audio file");
    track->track_nr = i % 12 + 1;
    track->size = 64;
    track->tracklen = 180000;
    track->mediatype = ITDB_MEDIATYPE_AUDIO;
    // Put in front and turned round once at the end: appending walks the whole list each time.
    itdb_track_add(db, track, 0);
    itdb_playlist_add_track(master, track, 0);
    if (i % 10 == 0) itdb_playlist_add_track(some, track, 0);
  }
  db->tracks = g_list_reverse(db->tracks);
  master->members = g_list_reverse(master->members);
  some->members = g_list_reverse(some->members);
  const std::string path =
      (std::filesystem::temp_directory_path() / ("halyard-bench-" + std::to_string(::getpid())))
          .string();
  const bool written = itdb_write_file(db, path.c_str(), nullptr);
  itdb_free(db);
  std::vector<std::byte> bytes = written ? test::FileBytes(path) : std::vector<std::byte>{};
  std::filesystem::remove(path);
  return bytes;
}

// Drive E: holding `database` and the music folders F00 to F19, drive H: a song to add.
struct BenchDevice {
  test::DriveEnv env;
  std::u16string root = env.Mount('E', halyard::platform::DriveType::Removable);
  std::u16string media = env.Mount('H', halyard::platform::DriveType::Fixed);
  std::vector<std::byte> database;
  std::u16string source = media + u"song.mp3";
  bool ok = false;

  explicit BenchDevice(std::vector<std::byte> bytes = LibgpodDatabase())
      : database(std::move(bytes)) {
    if (database.empty()) return;
    env.MakeDevice(root, database);
    test::MakeFolder(root + u"iPod_Control\\Music");
    for (int folder = 0; folder < kGpodFolders; ++folder) {
      const std::string name = (folder < 10 ? "F0" : "F") + Number(folder);
      test::MakeFolder(root + u"iPod_Control\\Music\\" + std::u16string(name.begin(), name.end()));
    }
    ok = test::WriteBytes(source, test::DataFile("cbr64-mono.mp3"));
  }
  std::u16string Database() const { return test::DatabasePath(root); }
  // The database as libgpod wrote it, and no backup.
  void Reset() {
    test::RemoveFile(Database() + u".bak");
    test::WriteBytes(Database(), database);
  }
  // Copies the backup a writer left, as the reference of its rewrite.
  bool CopyBackupOnce() const { return CopyOnce(Database() + u".bak", root + u"copy"); }

  static bool CopyOnce(const std::u16string& from, const std::u16string& to) {
    halyard::File in;
    if (!in.Open(from.c_str())) return false;
    const std::uint32_t size = in.Size();
    std::vector<std::byte> bytes(size);
    if (in.Read(bytes.data(), size) != size) return false;
    in.Close();
    halyard::File out;
    out.SetWriteMode(halyard::FileMode::Write);
    return out.Open(to.c_str()) && out.Write(bytes.data(), size) && out.Flush();
  }
};

// The figure per iteration in ms, the reference's, and their ratio.
inline void Report(benchmark::State& state, Clock::duration ours, Clock::duration reference,
                   const char* figure, const char* referenceFigure = "copy_ms") {
  const auto iterations = static_cast<double>(state.iterations());
  state.counters[figure] = Seconds(ours) * 1e3 / iterations;
  state.counters[referenceFigure] = Seconds(reference) * 1e3 / iterations;
  state.counters["ratio"] = Seconds(ours) / Seconds(reference);
}

}  // namespace halyard::bench
#endif
