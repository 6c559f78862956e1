#include "gpod_peer.h"

#include "support/unix_shell.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace halyard::test {
namespace {

#if defined(HALYARD_GPOD_DUMP) && defined(HALYARD_GPOD_WRITE)
constexpr bool kBuilt = true;
constexpr const char* kDump = HALYARD_GPOD_DUMP;
constexpr const char* kWrite = HALYARD_GPOD_WRITE;
#else
constexpr bool kBuilt = false;
constexpr const char* kDump = "";
constexpr const char* kWrite = "";
#endif
#if defined(HALYARD_GPOD_LIBRARY)
constexpr const char* kLibrary = HALYARD_GPOD_LIBRARY;
#else
constexpr const char* kLibrary = "";
#endif

// A file in the machine's /tmp, removed when done: path() as this process opens it, shell() as
// the peer's tools are given it.
class TempFile {
 public:
  TempFile() : path_(NewScratchPath("halyard-gpod")) {}
  ~TempFile() {
    std::error_code ignored;
    std::filesystem::remove(path_.open, ignored);
  }
  std::string path() const { return path_.open; }
  std::string shell() const { return path_.shell; }

 private:
  ScratchPath path_;
};

std::string Quote(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

using RunResult = ShellResult;

RunResult Run(const std::string& command) {
  if (!kBuilt) return {};
  return RunShell(command);
}

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

std::optional<GpodDatabase> ParseDump(const std::string& output) {
  GpodDatabase db;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    const auto f = SplitTabs(line);
    if (f[0] == "track" && f.size() == 5) {
      db.tracks.push_back({static_cast<std::uint32_t>(std::stoul(f[1])),
                           static_cast<std::uint32_t>(std::stoul(f[2])), f[3], f[4]});
    } else if (f[0] == "playlist" && f.size() == 4) {
      db.playlists.push_back({f[1] == "1", f[2], {}});
    } else if (f[0] == "member" && f.size() == 2 && !db.playlists.empty()) {
      db.playlists.back().members.push_back(static_cast<std::uint32_t>(std::stoul(f[1])));
    } else {
      return std::nullopt;
    }
  }
  return db;
}

// A text field of a details line, its escapes undone.
std::string Unescape(const std::string& field) {
  std::string text;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\' || i + 1 == field.size()) {
      text += field[i];
      continue;
    }
    const char next = field[++i];
    text += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
  }
  return text;
}

std::optional<std::vector<GpodDetails>> ParseDetails(const std::string& output) {
  std::vector<GpodDetails> tracks;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    const auto f = SplitTabs(line);
    if (f.size() != 23 || f[0] != "details") return std::nullopt;
    auto u32 = [&](std::size_t i) { return static_cast<std::uint32_t>(std::stoul(f[i])); };
    auto i32 = [&](std::size_t i) { return static_cast<std::int32_t>(std::stol(f[i])); };
    GpodDetails t;
    t.id = u32(1);
    t.dbid = std::stoull(f[2]);
    t.size = u32(3);
    t.length = u32(4);
    t.bitrate = u32(5);
    t.samplerate = u32(6);
    t.mediatype = u32(7);
    t.filetypeMarker = u32(8);
    t.year = i32(9);
    t.trackNr = i32(10);
    t.tracks = i32(11);
    t.cdNr = i32(12);
    t.cds = i32(13);
    t.playcount = u32(14);
    t.rating = u32(15);
    t.title = Unescape(f[16]);
    t.artist = Unescape(f[17]);
    t.albumArtist = Unescape(f[18]);
    t.album = Unescape(f[19]);
    t.genre = Unescape(f[20]);
    t.composer = Unescape(f[21]);
    t.ipodPath = Unescape(f[22]);
    tracks.push_back(std::move(t));
  }
  return tracks;
}

std::optional<GpodPlayView> ParsePlays(const std::string& output) {
  GpodPlayView view;
  std::string others;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    const auto f = SplitTabs(line);
    if (f[0] != "plays") {
      others += line + "\n";
      continue;
    }
    if (f.size() != 10) return std::nullopt;
    const auto u = [&](std::size_t i) { return static_cast<std::uint32_t>(std::stoul(f[i])); };
    view.tracks.push_back(
        {u(1), u(2), u(3), u(4), u(5), std::stoull(f[6]), std::stoull(f[7]), u(8), u(9)});
  }
  auto playlists = ParseDump(others);
  if (!playlists) return std::nullopt;
  view.playlists = std::move(playlists->playlists);
  return view;
}

bool WriteFileBytes(const std::filesystem::path& path, std::span<const std::byte> bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

void PrintTo(const GpodPlays& p, std::ostream* out) {
  *out << "id " << p.id << " plays " << p.playcount << " rating " << p.rating << " app "
       << p.appRating << " skips " << p.skipcount << " last played " << p.lastPlayed
       << " last skipped " << p.lastSkipped << " bookmark " << p.bookmarkMs << " unplayed mark "
       << p.markUnplayed;
}

std::optional<GpodPlayView> Gpod::Plays(
    std::span<const std::byte> image,
    const std::optional<std::vector<GpodDeviceFile>>& deviceFiles) {
  if (!kBuilt) return std::nullopt;
  TempFile scratch;
  std::error_code ignored;
  struct Cleanup {
    std::string path;
    ~Cleanup() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  } cleanup{scratch.path()};
  std::string argument = scratch.shell();
  if (!deviceFiles) {
    if (!WriteFileBytes(scratch.path(), image)) return std::nullopt;
  } else {
    const std::filesystem::path folder =
        std::filesystem::path(scratch.path()) / "iPod_Control" / "iTunes";
    std::filesystem::create_directories(folder, ignored);
    if (!WriteFileBytes(folder / "iTunesDB", image)) return std::nullopt;
    for (const GpodDeviceFile& file : *deviceFiles) {
      if (!WriteFileBytes(folder / file.name, file.bytes)) return std::nullopt;
    }
  }
  const RunResult run = Run(Quote(kDump) + " --plays " + Quote(argument));
  if (!run.succeeded) return std::nullopt;
  return ParsePlays(run.output);
}

std::optional<std::vector<GpodDetails>> Gpod::Details(std::span<const std::byte> image) {
  if (!kBuilt) return std::nullopt;
  TempFile file;
  {
    std::ofstream out(file.path(), std::ios::binary);
    out.write(reinterpret_cast<const char*>(image.data()),
              static_cast<std::streamsize>(image.size()));
    if (!out) return std::nullopt;
  }
  const RunResult run = Run(Quote(kDump) + " --details " + Quote(file.shell()));
  if (!run.succeeded) return std::nullopt;
  return ParseDetails(run.output);
}

const GpodPlaylist* GpodDatabase::Master() const {
  for (const auto& playlist : playlists) {
    if (playlist.master) return &playlist;
  }
  return nullptr;
}

std::vector<std::uint32_t> GpodDatabase::TrackIds() const {
  std::vector<std::uint32_t> ids;
  for (const auto& track : tracks) ids.push_back(track.id);
  return ids;
}

bool Gpod::Available() {
  return kBuilt;
}

std::optional<GpodDatabase> Gpod::Parse(std::span<const std::byte> image, std::string* error) {
  if (!kBuilt) return std::nullopt;
  TempFile file;
  {
    std::ofstream out(file.path(), std::ios::binary);
    out.write(reinterpret_cast<const char*>(image.data()),
              static_cast<std::streamsize>(image.size()));
    if (!out) return std::nullopt;
  }
  const RunResult run = Run(Quote(kDump) + " " + Quote(file.shell()));
  if (!run.succeeded) {
    if (error != nullptr) *error = "libgpod refused the file (its message is on stderr)";
    return std::nullopt;
  }
  return ParseDump(run.output);
}

std::optional<std::vector<std::byte>> Gpod::Write(const std::vector<GpodNewTrack>& tracks,
                                                  const GpodWriteOptions& options) {
  if (!kBuilt) return std::nullopt;
  TempFile file;
  std::string command = Quote(kWrite);
  if (options.generate > 0) command += " --generate " + std::to_string(options.generate);
  if (options.extras) command += " --extras";
  if (!options.mountPoint.empty()) command += " --mount " + Quote(options.mountPoint);
  if (options.blankMaster) command += " --blank " + Quote(*options.blankMaster);
  command += " " + Quote(file.shell());
  for (const auto& track : tracks) {
    command += " " + Quote(track.title + "|" + track.ipodPath + "|" + std::to_string(track.size) +
                           "|" + track.fileType);
  }
  if (!Run(command).succeeded) return std::nullopt;
  std::ifstream in(file.path(), std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<char> chars((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::byte> bytes(chars.size());
  for (std::size_t i = 0; i < chars.size(); ++i) bytes[i] = static_cast<std::byte>(chars[i]);
  return bytes;
}

namespace {

std::optional<std::vector<std::byte>> ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<char> chars((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::byte> bytes(chars.size());
  for (std::size_t i = 0; i < chars.size(); ++i) bytes[i] = static_cast<std::byte>(chars[i]);
  return bytes;
}

bool WriteWhole(const std::string& path, std::span<const std::byte> image) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(image.data()),
            static_cast<std::streamsize>(image.size()));
  return static_cast<bool>(out);
}

std::optional<GpodLibrary> ParseLibrary(const std::string& output) {
  GpodLibrary library;
  std::istringstream lines(output);
  std::string line;
  const auto number = [](const std::string& text) { return std::stoll(text); };
  while (std::getline(lines, line)) {
    const auto f = SplitTabs(line);
    if (f[0] == "track" && f.size() == 20) {
      GpodLibraryTrack t;
      t.id = static_cast<std::uint32_t>(number(f[1]));
      t.dbid = std::stoull(f[2]);
      t.size = static_cast<std::uint32_t>(number(f[3]));
      t.length = static_cast<std::int32_t>(number(f[4]));
      t.trackNr = static_cast<std::int32_t>(number(f[5]));
      t.tracks = static_cast<std::int32_t>(number(f[6]));
      t.cdNr = static_cast<std::int32_t>(number(f[7]));
      t.cds = static_cast<std::int32_t>(number(f[8]));
      t.year = static_cast<std::int32_t>(number(f[9]));
      t.bitrate = static_cast<std::int32_t>(number(f[10]));
      t.samplerate = static_cast<std::uint32_t>(number(f[11]));
      t.mediatype = static_cast<std::uint32_t>(number(f[12]));
      t.title = f[13];
      t.artist = f[14];
      t.album = f[15];
      t.albumArtist = f[16];
      t.genre = f[17];
      t.composer = f[18];
      t.ipodPath = f[19];
      library.tracks.push_back(std::move(t));
    } else if (f[0] == "playlist" && f.size() == 6) {
      library.playlists.push_back({f[1] == "1", f[2] == "1", f[3] == "1", f[4], {}});
    } else if (f[0] == "member" && f.size() == 2 && !library.playlists.empty()) {
      library.playlists.back().members.push_back(static_cast<std::uint32_t>(number(f[1])));
    } else {
      return std::nullopt;
    }
  }
  return library;
}

}  // namespace

void PrintTo(const GpodLibraryTrack& t, std::ostream* out) {
  *out << "{" << t.id << " " << t.dbid << " " << t.size << " " << t.length << " " << t.trackNr
       << "/" << t.tracks << " " << t.cdNr << "/" << t.cds << " " << t.year << " " << t.bitrate
       << " " << t.samplerate << " " << t.mediatype << " '" << t.title << "' '" << t.artist << "' '"
       << t.album << "' '" << t.albumArtist << "' '" << t.genre << "' '" << t.composer << "' '"
       << t.ipodPath << "'}";
}

const GpodLibraryTrack* GpodLibrary::Track(std::uint32_t id) const {
  for (const auto& track : tracks) {
    if (track.id == id) return &track;
  }
  return nullptr;
}

std::optional<GpodLibrary> GpodLibraryPeer::Read(std::span<const std::byte> image) {
  if (!kBuilt) return std::nullopt;
  TempFile file;
  if (!WriteWhole(file.path(), image)) return std::nullopt;
  const RunResult run = Run(Quote(kLibrary) + " dump " + Quote(file.shell()));
  if (!run.succeeded) return std::nullopt;
  return ParseLibrary(run.output);
}

namespace {

std::string TrackWords(const std::vector<GpodLibraryNewTrack>& tracks) {
  std::string words;
  for (const auto& t : tracks) {
    words += " " + Quote(t.title + "|" + t.artist + "|" + t.album + "|" + t.genre + "|" +
                         std::to_string(t.trackNr) + "|" + t.ipodPath);
  }
  return words;
}

}  // namespace

std::optional<std::vector<std::byte>> GpodLibraryPeer::Rewrite(
    std::span<const std::byte> image, const std::vector<GpodLibraryNewTrack>& added) {
  if (!kBuilt) return std::nullopt;
  TempFile in;
  TempFile out;
  if (!WriteWhole(in.path(), image)) return std::nullopt;
  if (!Run(Quote(kLibrary) + " rewrite " + Quote(in.shell()) + " " + Quote(out.shell()) +
           TrackWords(added))
           .succeeded) {
    return std::nullopt;
  }
  return ReadWhole(out.path());
}

std::optional<std::vector<std::byte>> GpodLibraryPeer::ShuffleFile(
    std::span<const std::byte> image, const std::vector<GpodDeviceFile>& deviceFiles) {
  if (!kBuilt) return std::nullopt;
  TempFile scratch;
  struct Cleanup {
    std::string path;
    ~Cleanup() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  } cleanup{scratch.path()};
  std::error_code ignored;
  const std::filesystem::path mount(scratch.path());
  const auto itunes = mount / "iPod_Control" / "iTunes";
  const auto device = mount / "iPod_Control" / "Device";
  std::filesystem::create_directories(itunes, ignored);
  std::filesystem::create_directories(device, ignored);
  if (!WriteFileBytes(itunes / "iTunesDB", image)) return std::nullopt;
  for (const GpodDeviceFile& file : deviceFiles) {
    if (!WriteFileBytes(device / file.name, file.bytes)) return std::nullopt;
  }
  if (!Run(Quote(kLibrary) + " shuffle " + Quote(scratch.shell())).succeeded) return std::nullopt;
  return ReadWhole((itunes / "iTunesSD").string());
}

std::optional<std::vector<std::byte>> GpodLibraryPeer::Write(
    const std::vector<GpodLibraryNewTrack>& tracks) {
  if (!kBuilt) return std::nullopt;
  TempFile file;
  if (!Run(Quote(kLibrary) + " write " + Quote(file.shell()) + TrackWords(tracks)).succeeded) {
    return std::nullopt;
  }
  return ReadWhole(file.path());
}

}  // namespace halyard::test
