// libgpod as a peer: parses the databases the tests produce and writes databases of its own
// (tests/gpod). Only where libgpod was found at build time; Available() tells, and the tests that
// need it skip otherwise.
//
// What libgpod needs of a database to read it: a data set of type 1 holding the track list, and
// one of type 3 (read first) or 2 holding the playlists; a master playlist is the one whose mhyp
// has 1 at offset 20. It orders a playlist's members by the position in each item's data record
// (offset 24), which the library writes as 1 for every item it adds, so members are compared as
// sets. It writes eight data sets itself, track list first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace halyard::test {

struct GpodTrack {
  std::uint32_t id = 0;
  std::uint32_t size = 0;
  std::string title;     // UTF-8
  std::string ipodPath;  // ":iPod_Control:Music:F00:AAAA.mp3"
};

struct GpodPlaylist {
  bool master = false;
  std::string name;
  std::vector<std::uint32_t> members;  // track ids, in libgpod's order
  std::multiset<std::uint32_t> MemberSet() const {
    return std::multiset<std::uint32_t>(members.begin(), members.end());
  }
};

struct GpodDatabase {
  std::vector<GpodTrack> tracks;
  std::vector<GpodPlaylist> playlists;
  // The master playlist; null when libgpod found none.
  const GpodPlaylist* Master() const;
  std::vector<std::uint32_t> TrackIds() const;
};

struct GpodNewTrack {
  std::string title;     // UTF-8
  std::string ipodPath;  // with ':' separators
  std::uint32_t size = 0;
  std::string fileType = "MPEG audio file";
};

// Every field of a track that libgpod reads and the listing reports (gpod_dump --details).
struct GpodDetails {
  std::uint32_t id = 0;
  std::uint64_t dbid = 0;
  std::uint32_t size = 0;
  std::uint32_t length = 0;  // ms
  std::uint32_t bitrate = 0;
  std::uint32_t samplerate = 0;
  std::uint32_t mediatype = 0;
  std::uint32_t filetypeMarker = 0;
  std::int32_t year = 0, trackNr = 0, tracks = 0, cdNr = 0, cds = 0;
  std::uint32_t playcount = 0, rating = 0;
  std::string title, artist, albumArtist, album, genre, composer, ipodPath;  // UTF-8
};

// A track's plays, skips and rating as libgpod reads them (gpod_dump --plays); times in seconds
// since 1904-01-01.
struct GpodPlays {
  std::uint32_t id = 0;
  std::uint32_t playcount = 0, rating = 0, appRating = 0, skipcount = 0;
  std::uint64_t lastPlayed = 0, lastSkipped = 0;
  std::uint32_t bookmarkMs = 0, markUnplayed = 0;
  bool operator==(const GpodPlays&) const = default;
};
void PrintTo(const GpodPlays& plays, std::ostream* out);

struct GpodPlayView {
  std::vector<GpodPlays> tracks;
  std::vector<GpodPlaylist> playlists;
};

// A file beside the database in iPod_Control/iTunes: its name and bytes.
struct GpodDeviceFile {
  std::string name;
  std::vector<std::byte> bytes;
};

struct GpodWriteOptions {
  // Tracks added after the given ones, each with every text and number set (gpod_write).
  int generate = 0;
  // A podcasts playlist of every fifth track and a smart playlist with a rule.
  bool extras = false;
  // The folder (a path of this machine) of a device that libgpod writes the file for: it signs
  // it as that device's SysInfo says.
  std::string mountPoint;
  // Set: the database of a blank device, the master playlist alone with this name (UTF-8); the
  // tracks and the options above are not taken.
  std::optional<std::string> blankMaster;
};

class Gpod {
 public:
  static bool Available();
  // What libgpod parses from `image`; none when it refuses the file (`error` gets its message).
  static std::optional<GpodDatabase> Parse(std::span<const std::byte> image,
                                           std::string* error = nullptr);
  // A database written by libgpod with these tracks, a master playlist of all of them and a
  // playlist "Odd" of the first, third, ... track; none when libgpod failed.
  static std::optional<std::vector<std::byte>> Write(const std::vector<GpodNewTrack>& tracks,
                                                     const GpodWriteOptions& options = {});
  // Every track of `image` as libgpod reads it, in its order; none when it refuses the file.
  static std::optional<std::vector<GpodDetails>> Details(std::span<const std::byte> image);
  // The plays and playlists libgpod reads from `image` alone, or, with `deviceFiles`, from a
  // device folder holding `image` as its iTunesDB and the files beside it, which libgpod merges
  // as it reads a device (Play Counts, OTGPlaylistInfo). None when it refuses.
  static std::optional<GpodPlayView> Plays(
      std::span<const std::byte> image,
      const std::optional<std::vector<GpodDeviceFile>>& deviceFiles = std::nullopt);
};

// libgpod's view of a whole library with its metadata (tests/gpod/gpod_library.c).
struct GpodLibraryTrack {
  std::uint32_t id = 0;
  std::uint64_t dbid = 0;
  std::uint32_t size = 0;
  std::int32_t length = 0;
  std::int32_t trackNr = 0, tracks = 0, cdNr = 0, cds = 0, year = 0, bitrate = 0;
  std::uint32_t samplerate = 0, mediatype = 0;
  std::string title, artist, album, albumArtist, genre, composer, ipodPath;  // UTF-8
  bool operator==(const GpodLibraryTrack&) const = default;
};
// For failure messages: every field, tab-separated.
void PrintTo(const GpodLibraryTrack& track, std::ostream* out);

struct GpodLibraryPlaylist {
  bool master = false, podcasts = false, smart = false;
  std::string name;
  std::vector<std::uint32_t> members;  // in libgpod's order
  bool operator==(const GpodLibraryPlaylist&) const = default;
};

struct GpodLibrary {
  std::vector<GpodLibraryTrack> tracks;
  std::vector<GpodLibraryPlaylist> playlists;
  const GpodLibraryTrack* Track(std::uint32_t id) const;
};

struct GpodLibraryNewTrack {
  std::string title, artist, album, genre;  // UTF-8
  int trackNr = 0;
  std::string ipodPath;
};

class GpodLibraryPeer {
 public:
  // What libgpod reads from `image`; none when it refuses the file.
  static std::optional<GpodLibrary> Read(std::span<const std::byte> image);
  // `image` parsed and written again by libgpod, with `added` appended to its tracks and its
  // master playlist; none when it fails.
  static std::optional<std::vector<std::byte>> Rewrite(
      std::span<const std::byte> image, const std::vector<GpodLibraryNewTrack>& added = {});
  // A library written by libgpod: these tracks, a master playlist, a playlist "Odd", a podcasts
  // playlist holding the last track and a smart playlist with a rule.
  static std::optional<std::vector<std::byte>> Write(
      const std::vector<GpodLibraryNewTrack>& tracks);
  // The iTunesSD libgpod writes for the database `image` on a device whose iPod_Control\Device
  // holds `deviceFiles` (SysInfo, SysInfoExtended: they give the form); none when it fails.
  static std::optional<std::vector<std::byte>> ShuffleFile(
      std::span<const std::byte> image, const std::vector<GpodDeviceFile>& deviceFiles);
};

}  // namespace halyard::test
