#include "ops/replace_database.h"

#include <cstdint>
#include <limits>
#include <optional>

#include "device/device_links.h"
#include "device/device_paths.h"
#include "platform/file.h"
#include "platform/platform.h"
#include "text/fixed_string.h"

namespace halyard::ops {
namespace {

// iPod_Control\<folder>\<file>
constexpr std::size_t kDatabaseDepth = 3;
// A companion's new file, written whole before it takes the companion's name.
constexpr char16_t kStagedSuffix[] = u".new";

// Creates `path` anew and writes `image` into it with one write and a flush. False when any of
// the three fails; the file (if created) is closed either way.
bool WriteWhole(const char16_t* path, std::span<const std::byte> image, bool* created) {
  File database;
  database.SetWriteMode(FileMode::Write);
  *created = database.Open(path);
  if (!*created) return false;
  const auto size = static_cast<std::uint32_t>(image.size());
  return (size == 0 || database.Write(image.data(), size)) && database.Flush();
}

// Puts the old database back under `databasePath` after a failed replacement.
void Restore(const char16_t* databasePath, const char16_t* backupPath, bool backedUp,
             std::span<const std::byte> oldImage) {
  auto& os = platform::Current();
  if (backedUp) {
    os.DeleteFile(databasePath);
    if (os.MoveFile(backupPath, databasePath)) return;
  }
  // No backup of this call to fall back on: the old bytes, still in memory, go back instead.
  bool created = false;
  (void)WriteWhole(databasePath, oldImage, &created);
}

// The companion of a database replacement: written beside its old file, renamed into place once
// the database's backup is made, put back on a failure.
class Companion {
 public:
  bool Prepare(const CompanionFile& file) {
    image_ = file.image;
    if (image_.size() > std::numeric_limits<std::uint32_t>::max() || !path_.Assign(file.path) ||
        !backup_.Assign(file.path) || !backup_.Append(device::kBackupSuffix) ||
        !staged_.Assign(file.path) || !staged_.Append(kStagedSuffix)) {
      return false;
    }
    return device::LastNamesStayOnDevice(path_.view(), kDatabaseDepth) &&
           device::LastNamesStayOnDevice(backup_.view(), 1) &&
           device::LastNamesStayOnDevice(staged_.view(), 1);
  }

  // The new file written whole under the staged name, then the old one moved to its backup
  // name. False, with the old file where it was, when the new one cannot be written.
  bool Stage() {
    auto& os = platform::Current();
    bool created = false;
    if (!WriteWhole(staged_.c_str(), image_, &created)) {
      if (created) os.DeleteFile(staged_.c_str());
      return false;
    }
    stagedWritten_ = true;
    os.DeleteFile(backup_.c_str());
    // Fails where there is no old file; one that stays fails the commit.
    backedUp_ = os.MoveFile(path_.c_str(), backup_.c_str());
    return true;
  }

  bool Commit() {
    committed_ = platform::Current().MoveFile(staged_.c_str(), path_.c_str());
    return committed_;
  }

  // The old file back under its name (none where there was none), the new one gone.
  void Undo() {
    auto& os = platform::Current();
    // Without a backup, the file under the name is the new one only once it was committed; a
    // commit fails on an old file that could not be moved.
    if (backedUp_ || committed_) os.DeleteFile(path_.c_str());
    if (backedUp_) (void)os.MoveFile(backup_.c_str(), path_.c_str());
    if (stagedWritten_ && !committed_) os.DeleteFile(staged_.c_str());
  }

 private:
  std::span<const std::byte> image_;
  DevicePath path_;
  DevicePath backup_;
  DevicePath staged_;
  bool stagedWritten_ = false;
  bool backedUp_ = false;
  bool committed_ = false;
};

// root + iPod_Control\iTunes\iTunesSD, from the database's path beside it.
bool ItunesSdBeside(const char16_t* databasePath, DevicePath& itunesSdPath) {
  constexpr std::u16string_view kDatabaseName = u"iTunesDB";
  constexpr std::u16string_view kItunesSdName = u"iTunesSD";
  if (!itunesSdPath.Assign(databasePath) || itunesSdPath.size() < kDatabaseName.size()) {
    return false;
  }
  itunesSdPath.Truncate(itunesSdPath.size() - kDatabaseName.size());
  return itunesSdPath.Append(kItunesSdName);
}

}  // namespace

bool ReplaceDatabaseFile(const char16_t* databasePath, std::span<const std::byte> oldImage,
                         std::span<const std::byte> newImage, const CompanionFile* companion) {
  DevicePath backupPath;
  if (!backupPath.Assign(databasePath) || !backupPath.Append(device::kBackupSuffix)) return false;
  if (newImage.size() > std::numeric_limits<std::uint32_t>::max()) return false;
  // The database, its folder and iPod_Control, and the backup beside it: none may be a link that
  // would take the new database, or the deletion of the old backup, off the device.
  if (!device::LastNamesStayOnDevice(databasePath, kDatabaseDepth) ||
      !device::LastNamesStayOnDevice(backupPath.view(), 1)) {
    return false;
  }
  std::optional<Companion> beside;
  if (companion != nullptr) {
    beside.emplace();
    if (!beside->Prepare(*companion)) return false;
  }

  auto& os = platform::Current();
  if (beside && !beside->Stage()) return false;
  os.DeleteFile(backupPath.c_str());
  const bool backedUp = os.MoveFile(databasePath, backupPath.c_str());
  if (beside && !beside->Commit()) {
    // Nothing of the database was written yet: its backup is put back under its name.
    if (backedUp) (void)os.MoveFile(backupPath.c_str(), databasePath);
    beside->Undo();
    return false;
  }
  bool created = false;
  if (WriteWhole(databasePath, newImage, &created)) return true;
  // A create that failed after a failed rename has left the old file as it was.
  if (created || backedUp) Restore(databasePath, backupPath.c_str(), backedUp, oldImage);
  if (beside) beside->Undo();
  return false;
}

bool ReplaceDatabase(const char16_t* databasePath, std::span<const std::byte> oldImage,
                     std::span<std::byte> newImage, const std::optional<signing::Hash58Key>& key,
                     const std::optional<ShuffleDevice>& shuffle, const CompanionFile* artwork) {
  if (shuffle && artwork != nullptr) return false;
  if (key && !signing::SignHash58(newImage, *key)) return false;
  if (!shuffle) return ReplaceDatabaseFile(databasePath, oldImage, newImage, artwork);
  const auto itunesSd = ItunesSdFor(newImage, *shuffle);
  DevicePath itunesSdPath;
  if (!itunesSd || !ItunesSdBeside(databasePath, itunesSdPath)) return false;
  const CompanionFile companion{itunesSdPath.c_str(), *itunesSd};
  return ReplaceDatabaseFile(databasePath, oldImage, newImage, &companion);
}

}  // namespace halyard::ops
