// Arguments a host should not pass but might: null where a pointer is optional, drive roots too
// short or too long for the library's 10-unit buffer, titles and paths far longer than the
// fixed buffers they pass through, characters outside the Basic Multilingual Plane. Each row
// states the result; every record the library fills sits between guard bytes that must stay
// untouched, and afterwards the device must hold exactly what the result says: the same files,
// or the one track more or fewer that a successful call makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Qo_Halyard.h"
#include "itdb/device_fixture.h"
#include "reliability/qo_text.h"
#include "support/db_builder.h"
#include "support/db_checker.h"
#include "support/test_data.h"
#include "text/utf8.h"

namespace halyard::test {
namespace {

constexpr std::byte kGuard{0xCC};
constexpr std::size_t kGuardBytes = 64;
constexpr std::size_t kEntryUnits = 255;  // a TrackEntry text without its terminator

// A record between guard bytes.
template <typename Record>
struct Guarded {
  std::array<std::byte, kGuardBytes> before;
  Record record;
  std::array<std::byte, kGuardBytes> after;

  Guarded() {
    before.fill(kGuard);
    after.fill(kGuard);
    std::memset(&record, 0, sizeof record);
  }
  bool Intact() const {
    const auto untouched = [](const auto& guard) {
      return std::all_of(guard.begin(), guard.end(), [](std::byte b) { return b == kGuard; });
    };
    return untouched(before) && untouched(after);
  }
};

// An array of TrackEntry between guard bytes.
struct GuardedEntries {
  explicit GuardedEntries(std::size_t count)
      : bytes(2 * kGuardBytes + count * sizeof(TrackEntry), std::byte{0}) {
    std::fill(bytes.begin(), bytes.begin() + kGuardBytes, kGuard);
    std::fill(bytes.end() - kGuardBytes, bytes.end(), kGuard);
  }
  TrackEntry* data() { return reinterpret_cast<TrackEntry*>(bytes.data() + kGuardBytes); }
  bool Intact() const {
    return std::all_of(bytes.begin(), bytes.begin() + kGuardBytes,
                       [](std::byte b) { return b == kGuard; }) &&
           std::all_of(bytes.end() - kGuardBytes, bytes.end(),
                       [](std::byte b) { return b == kGuard; });
  }
  std::vector<std::byte> bytes;
};

// What a row's call may change on the device when it returns its first listed result.
enum class Change { None, AddsTrack, DeletesTrack };

bool Terminated(const QoChar (&field)[256]) {
  return std::find(std::begin(field), std::end(field), QoChar{0}) != std::end(field);
}

// The prefix of `text` that fits a TrackEntry field, without the first half of a cut pair.
std::u16string EntryCut(const std::u16string& text) {
  if (text.size() <= kEntryUnits) return text;
  std::u16string cut = text.substr(0, kEntryUnits);
  if (cut.back() >= 0xD800 && cut.back() <= 0xDBFF) cut.pop_back();
  return cut;
}

class HostileArguments : public DeviceTest {
 protected:
  void SetUp() override {
    DatabaseShape shape;
    shape.tracks = SimpleTracks(3);
    shape.masterIndexes = {MasterIndex::Sort};
    shape.playlists = {{u"Two", {2}}};
    Install(BuildDatabase(shape));
    for (const auto& track : shape.tracks) PutMedia(*track.location, 300);
    MakeFolder(Join(root, u"iPod_Control\\Music\\F23"));
    // Devices in folders: one whose root (E:\Sub01\) fits the 10-unit buffer, one whose root
    // (E:\Sub012\) does not; the second must never be used, cut or not.
    for (const char16_t* folder : {u"Sub01", u"Sub012"}) {
      const std::u16string sub = Join(root, folder) + u"\\";
      MakeFolder(Join(root, folder));
      DatabaseShape one;
      one.tracks = {SimpleTrack(40, u"Deep")};
      env.MakeDevice(sub, BuildDatabase(one).bytes);
    }
    source = Join(sourceRoot, u"song.mp3");
    ASSERT_TRUE(WriteBytes(source, std::vector<std::byte>(2000, std::byte{0x44})));
    before_ = Snapshot();
  }

  // Back to the device as SetUp made it.
  void Restore() {
    for (const auto& [path, bytes] : Snapshot()) {
      if (before_.count(path) == 0) RemoveFile(path);
    }
    for (const auto& [path, bytes] : before_) ASSERT_TRUE(WriteBytes(path, bytes));
  }

  // Every file below the root of the device drive, with its bytes.
  std::map<std::u16string, std::vector<std::byte>> Snapshot() const {
    std::map<std::u16string, std::vector<std::byte>> files;
    std::vector<std::u16string> folders = {root.substr(0, root.size() - 1)};
    while (!folders.empty()) {
      const std::u16string folder = folders.back();
      folders.pop_back();
      platform::Native().ListFolder(folder.c_str(), [&](const char16_t* name, std::uint32_t attr) {
        const std::u16string path = folder + u"\\" + name;
        if ((attr & platform::kAttributeDirectory) != 0) {
          folders.push_back(path);
        } else {
          files[path] = ReadBytes(path).value_or(Empty());
        }
      });
    }
    return files;
  }

  // A path of exactly `units` units on the source drive: folders of 200 units, then a file name
  // of the rest ending in `tail`. Makes the folders and the file when `make` is set.
  std::u16string LongPath(std::size_t units, const std::u16string& tail, bool make) {
    std::u16string path = sourceRoot;
    while (units - path.size() > 200 + tail.size() + 10) {
      path += std::u16string(200, u'd');
      if (make) MakeFolder(path);
      path += u'\\';
    }
    path += std::u16string(units - path.size() - tail.size(), u'f') + tail;
    if (make) WriteBytes(path, std::vector<std::byte>(1000, std::byte{0x45}));
    return path;
  }

  // The device after a call: unchanged, or changed only by the one track that `change` names
  // (in the device under `deviceRoot`), which `title` describes when it was added.
  void ExpectDevice(Change change, const std::u16string& deviceRoot, std::int32_t trackId,
                    const std::u16string& title = {}) {
    auto after = Snapshot();
    const std::u16string database = DatabasePath(deviceRoot);
    if (change == Change::None) {
      EXPECT_TRUE(after == before_) << "the device changed";
      return;
    }
    const auto oldCheck = CheckDatabase(before_.at(database));
    const auto newCheck = CheckDatabase(after.at(database));
    ASSERT_TRUE(newCheck.Consistent()) << newCheck.Report();
    EXPECT_EQ(after.at(database + u".bak"), before_.at(database));
    std::vector<std::int32_t> ids = oldCheck.TrackIds();
    if (change == Change::AddsTrack) {
      ids.push_back(trackId);
      ASSERT_FALSE(newCheck.tracks.empty());
      // The database keeps the whole title, whatever the TrackEntry could hold.
      EXPECT_EQ(newCheck.tracks.back().title, title);
    } else {
      std::erase(ids, trackId);
    }
    EXPECT_EQ(newCheck.TrackIds(), ids);
    // Nothing else changed, but for the copy of an add and the file of a deleted track.
    for (const auto& [path, bytes] : before_) {
      if (path == database || path == database + u".bak") continue;
      const auto found = after.find(path);
      if (found == after.end()) {
        EXPECT_EQ(change, Change::DeletesTrack) << "lost " << Utf8(path);
        continue;
      }
      EXPECT_TRUE(found->second == bytes) << "changed " << Utf8(path);
      after.erase(found);
    }
    after.erase(database);
    after.erase(database + u".bak");
    EXPECT_EQ(after.size(), change == Change::AddsTrack ? 1u : 0u) << "stray files";
  }

  static std::string Utf8(const std::u16string& text) { return ToUtf8(text); }

  // The last track the listing gives for `deviceRoot`, between guard bytes.
  std::optional<TrackEntry> LastListed(const std::u16string& deviceRoot) {
    const std::int32_t count = KvGetMusicInfoEx(Q(deviceRoot), nullptr, -1, nullptr);
    if (count <= 0) return std::nullopt;
    GuardedEntries entries(static_cast<std::size_t>(count));
    const std::int32_t listed = KvGetMusicInfoEx(Q(deviceRoot), entries.data(), count, nullptr);
    EXPECT_TRUE(entries.Intact());
    if (listed != count) return std::nullopt;
    return entries.data()[count - 1];
  }

  // An add that must succeed: the entry it fills and the listing agree, and the device gained
  // only this track. The location of a track names its file from the drive's root, so a device
  // in a folder (a root longer than a letter, a colon and a backslash) lists it elsewhere.
  void ExpectAdded(const std::u16string& sourcePath, const std::u16string& title,
                   const std::u16string& deviceRoot, const QoChar* drive) {
    const bool driveRoot = deviceRoot.size() == 3;
    Guarded<TrackEntry> entry;
    Guarded<DeviceSpace> space;
    ASSERT_EQ(
        KvWriteMusicEx(Q(sourcePath), Q(title), 1000, drive, &entry.record, nullptr, &space.record),
        QO_WRITE_OK);
    EXPECT_TRUE(entry.Intact() && space.Intact());
    ASSERT_TRUE(Terminated(entry.record.fileName) && Terminated(entry.record.devicePath));
    const std::u16string extension = sourcePath.substr(sourcePath.rfind(u'.'));
    EXPECT_EQ(Text(entry.record.fileName), EntryCut(title + extension));
    const auto listed = LastListed(deviceRoot);
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->trackId, entry.record.trackId);
    EXPECT_EQ(Text(listed->fileName), Text(entry.record.fileName));
    if (driveRoot) {
      EXPECT_EQ(Text(listed->devicePath), Text(entry.record.devicePath));
    }
    ExpectDevice(Change::AddsTrack, deviceRoot, entry.record.trackId, title);
  }

  std::u16string sourceRoot = env.Mount('H', platform::DriveType::Fixed);
  std::u16string source;
  std::map<std::u16string, std::vector<std::byte>> before_;
};

const std::u16string kNote = u"\U0001F3B5";  // a surrogate pair

TEST_F(HostileArguments, DriveRootsOfEveryLength) {
  const std::u16string sub = root + u"Sub01\\";                          // 9 units
  const std::u16string tooLong = root + u"Sub012\\";                     // 10 units
  const std::u16string huge = root + std::u16string(296, u'r') + u"\\";  // 300 units
  ASSERT_EQ(sub.size(), 9u);
  ASSERT_EQ(tooLong.size(), 10u);
  ASSERT_EQ(huge.size(), 300u);

  struct Row {
    std::u16string drive;
    std::int32_t count;   // KvGetMusicInfoEx counting
    std::int32_t write;   // KvWriteMusicEx
    std::int32_t remove;  // KvDeleteMusicEx of a track that is not there
  };
  const Row rows[] = {
      // Empty: the listing and the deletion find the device; the add takes the root as it is,
      // relative to the current folder, where there is no database.
      {u"", 3, QO_WRITE_NO_DEVICE, QO_DELETE_OK},
      {root, 3, QO_WRITE_OK, QO_DELETE_OK},
      {sub, 1, QO_WRITE_OK, QO_DELETE_OK},
      {tooLong, -1, QO_WRITE_NO_DEVICE, QO_DELETE_NO_DEVICE},
      // The copy's path on the device could not fit a TrackEntry: refused before anything.
      {huge, -1, QO_WRITE_BAD_ARGUMENT, QO_DELETE_NO_DEVICE},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.drive.size());
    EXPECT_EQ(KvGetMusicInfoEx(Q(row.drive), nullptr, -1, nullptr), row.count);
    Guarded<DeviceSpace> space;
    EXPECT_EQ(KvGetMusicInfoEx(Q(row.drive), nullptr, 0, &space.record), row.count < 0 ? -1 : 0);
    EXPECT_TRUE(space.Intact());
    ASSERT_NO_FATAL_FAILURE(ExpectDevice(Change::None, root, 0));

    const std::u16string deviceRoot = row.drive.empty() ? root : row.drive;
    if (row.write == QO_WRITE_OK) {
      ASSERT_NO_FATAL_FAILURE(ExpectAdded(source, u"Song", deviceRoot, Q(row.drive)));
    } else {
      Guarded<TrackEntry> entry;
      EXPECT_EQ(KvWriteMusicEx(Q(source), Q(u"Song"), 1000, Q(row.drive), &entry.record, nullptr,
                               nullptr),
                row.write);
      EXPECT_TRUE(entry.Intact());
      ASSERT_NO_FATAL_FAILURE(ExpectDevice(Change::None, root, 0));
    }
    Restore();

    // An id no track has: the database is rewritten as it was; the media path is left alone
    // here since it names nothing.
    EXPECT_EQ(KvDeleteMusicEx(Q(row.drive), 999, Q(u"E:\\none.mp3"), nullptr), row.remove);
    if (row.remove == QO_DELETE_OK) {
      EXPECT_EQ(ReadBytes(DatabasePath(deviceRoot) + u".bak"), ReadBytes(DatabasePath(deviceRoot)));
    } else {
      ASSERT_NO_FATAL_FAILURE(ExpectDevice(Change::None, root, 0));
    }
    Restore();
  }
}

TEST_F(HostileArguments, OptionalPointersNull) {
  EXPECT_EQ(KvGetMusicInfoEx(nullptr, nullptr, -1, nullptr), 3);
  EXPECT_EQ(KvGetMusicInfoEx(nullptr, nullptr, 0, nullptr), 0);
  EXPECT_EQ(KvGetMusicInfoEx(Q(root), nullptr, 5, nullptr), 3);  // nowhere to list: counts
  ASSERT_NO_FATAL_FAILURE(ExpectDevice(Change::None, root, 0));

  // No drive (found), no entry, no window, no space.
  ASSERT_EQ(KvWriteMusicEx(Q(source), Q(u"Song"), 0, nullptr, nullptr, nullptr, nullptr),
            QO_WRITE_OK);
  ASSERT_NO_FATAL_FAILURE(ExpectDevice(Change::AddsTrack, root, 4, u"Song"));
  Restore();

  const std::u16string media = root + u"iPod_Control\\Music\\F00\\T2.mp3";
  ASSERT_EQ(KvDeleteMusicEx(nullptr, 2, Q(media), nullptr), QO_DELETE_OK);
  ASSERT_NO_FATAL_FAILURE(ExpectDevice(Change::DeletesTrack, root, 2));
  EXPECT_FALSE(Exists(media));

  EXPECT_EQ(KvCopyFile(Q(source), Q(Join(sourceRoot, u"copy.mp3")), nullptr), 1);
  EXPECT_EQ(ReadBytes(Join(sourceRoot, u"copy.mp3")), ReadBytes(source));
}

TEST_F(HostileArguments, TitlesLongerThanTheEntryAndOutsideTheBasicPlane) {
  const std::u16string titles[] = {
      std::u16string(255, u't'),         std::u16string(10000, u'T'),
      std::u16string(254, u'p') + kNote,  // the pair straddles the entry's last unit
      std::u16string(251, u'q') + kNote,  // the pair fits; the extension is cut
      kNote + u" Song " + kNote,
  };
  for (const auto& title : titles) {
    SCOPED_TRACE(title.size());
    ASSERT_NO_FATAL_FAILURE(ExpectAdded(source, title, root, Q(root)));
    Restore();
  }
}

TEST_F(HostileArguments, PathsOutsideTheBasicPlane) {
  const std::u16string source2 = Join(sourceRoot, kNote + u" song.mp3");
  ASSERT_TRUE(WriteBytes(source2, std::vector<std::byte>(1500, std::byte{0x46})));
  ASSERT_NO_FATAL_FAILURE(ExpectAdded(source2, kNote, root, Q(root)));
  Restore();

  // A track whose file has such a name: listed with it, and deleted by it.
  DatabaseShape shape;
  shape.tracks = {SimpleTrack(7, u"Note")};
  shape.tracks[0].location = u":iPod_Control:Music:F00:" + kNote + u".mp3";
  Install(BuildDatabase(shape));
  const std::u16string media = PutMedia(*shape.tracks[0].location, 321);
  const auto listed = LastListed(root);
  ASSERT_TRUE(listed);
  EXPECT_EQ(Text(listed->devicePath), media);
  EXPECT_EQ(listed->fileSize, 321);
  EXPECT_EQ(KvDeleteMusicEx(Q(root), 7, listed->devicePath, nullptr), QO_DELETE_OK);
  EXPECT_FALSE(Exists(media));

  // A real MP3 under such a name: copied, then inspected.
  const std::u16string data = Join(sourceRoot, u"data.mp3");
  ASSERT_TRUE(WriteBytes(data, DataFile("cbr64-mono.mp3")));
  const std::u16string copy = Join(sourceRoot, kNote + u".mp3");
  EXPECT_EQ(KvCopyFile(Q(data), Q(copy), nullptr), 1);
  EXPECT_EQ(ReadBytes(copy), ReadBytes(data));
  Guarded<MediaInfo> info;
  EXPECT_EQ(KvGetFileInfo(Q(copy), &info.record), 1);
  EXPECT_GT(info.record.durationMs, 0u);
  EXPECT_TRUE(info.Intact());
}

TEST_F(HostileArguments, PathsLongerThanTheWorkingBuffers) {
  // Long sources: added where the system opens such paths; otherwise refused as a source that
  // does not open. On Windows no path beyond MAX_PATH is made: the API needs the \\?\ prefix
  // for it, and the test drives' clean-up could not remove it again.
#ifdef _WIN32
  constexpr bool kMakeLongPaths = false;
#else
  constexpr bool kMakeLongPaths = true;
#endif
  for (const std::size_t units : {511u, 600u}) {
    SCOPED_TRACE(units);
    const std::u16string path = LongPath(units, u".mp3", kMakeLongPaths);
    ASSERT_EQ(path.size(), units);
    Guarded<TrackEntry> entry;
    const std::int32_t result =
        KvWriteMusicEx(Q(path), Q(u"Long"), 1000, Q(root), &entry.record, nullptr, nullptr);
    EXPECT_TRUE(entry.Intact());
    if (result == QO_WRITE_OK) {
      ASSERT_NO_FATAL_FAILURE(ExpectDevice(Change::AddsTrack, root, entry.record.trackId, u"Long"));
    } else {
      EXPECT_EQ(result, QO_WRITE_BAD_ARGUMENT);
      ASSERT_NO_FATAL_FAILURE(ExpectDevice(Change::None, root, 0));
    }
    Restore();

    // Inspection and copy of such paths fail cleanly or work; they never write past a record.
    Guarded<MediaInfo> info;
    const std::u16string missing = LongPath(units, u".mp3", false) + u"x.mp3";
    EXPECT_EQ(KvGetFileInfo(Q(missing), &info.record), 0);
    EXPECT_EQ(KvGetFileDuration(Q(missing)), 0);
    EXPECT_TRUE(info.Intact());
    EXPECT_EQ(KvCopyFile(Q(missing), Q(Join(sourceRoot, u"c.mp3")), nullptr), 0);
  }

  // The extension is what follows the last dot, here one in a folder name: the copy's path
  // would be 600 units long, which no TrackEntry holds.
  const std::u16string dotted = sourceRoot + u"old." + std::u16string(588, u'x') + u"\\song";
  ASSERT_EQ(dotted.size(), 600u);
  EXPECT_EQ(KvWriteMusicEx(Q(dotted), Q(u"Dotted"), 1000, Q(root), nullptr, nullptr, nullptr),
            QO_WRITE_BAD_ARGUMENT);
  ASSERT_NO_FATAL_FAILURE(ExpectDevice(Change::None, root, 0));

  // A media path of 600 units that names nothing: the track goes, every file stays.
  const std::u16string longMedia = root + std::u16string(597, u'm');
  ASSERT_EQ(longMedia.size(), 600u);
  EXPECT_EQ(KvDeleteMusicEx(Q(root), 2, Q(longMedia), nullptr), QO_DELETE_OK);
  const auto after = Snapshot();
  EXPECT_EQ(CheckDatabase(after.at(DatabasePath(root))).TrackIds(),
            (std::vector<std::int32_t>{1, 3}));
  EXPECT_EQ(after.size(), before_.size() + 1);  // and the backup
}

}  // namespace
}  // namespace halyard::test
