#include "ops/replace_database.h"

#include <cstdint>
#include <limits>

#include "device/device_links.h"
#include "device/device_paths.h"
#include "platform/file.h"
#include "platform/platform.h"
#include "text/fixed_string.h"

namespace halyard::ops {
namespace {

// iPod_Control\<folder>\<file>
constexpr std::size_t kDatabaseDepth = 3;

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

}  // namespace

bool ReplaceDatabaseFile(const char16_t* databasePath, std::span<const std::byte> oldImage,
                         std::span<const std::byte> newImage) {
  DevicePath backupPath;
  if (!backupPath.Assign(databasePath) || !backupPath.Append(device::kBackupSuffix)) return false;
  if (newImage.size() > std::numeric_limits<std::uint32_t>::max()) return false;
  // The database, its folder and iPod_Control, and the backup beside it: none may be a link that
  // would take the new database, or the deletion of the old backup, off the device.
  if (!device::LastNamesStayOnDevice(databasePath, kDatabaseDepth) ||
      !device::LastNamesStayOnDevice(backupPath.view(), 1)) {
    return false;
  }

  auto& os = platform::Current();
  os.DeleteFile(backupPath.c_str());
  const bool backedUp = os.MoveFile(databasePath, backupPath.c_str());
  bool created = false;
  if (WriteWhole(databasePath, newImage, &created)) return true;
  // A create that failed after a failed rename has left the old file as it was.
  if (created || backedUp) Restore(databasePath, backupPath.c_str(), backedUp, oldImage);
  return false;
}

bool ReplaceDatabase(const char16_t* databasePath, std::span<const std::byte> oldImage,
                     std::span<std::byte> newImage, const std::optional<signing::Hash58Key>& key) {
  if (key && !signing::SignHash58(newImage, *key)) return false;
  return ReplaceDatabaseFile(databasePath, oldImage, newImage);
}

}  // namespace halyard::ops
