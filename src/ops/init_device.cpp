#include "ops/init_device.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "device/device.h"
#include "device/device_files.h"
#include "device/device_links.h"
#include "device/device_paths.h"
#include "device/model_table.h"
#include "itdb/blank_database.h"
#include "log/log.h"
#include "ops/device_hold.h"
#include "ops/device_info.h"
#include "ops/device_time.h"
#include "ops/replace_database.h"
#include "ops/shuffle_files.h"
#include "ops/signing_check.h"
#include "platform/file.h"
#include "platform/platform.h"

namespace halyard::ops {
namespace {

constexpr std::uint32_t kUnknownModelFolders = 20;
constexpr std::uint32_t kMostFolders = 100;  // F00 to F99
constexpr std::u16string_view kDefaultName = u"iPod";
constexpr std::u16string_view kControlTail = u"iPod_Control";
constexpr std::u16string_view kMusicTail = u"iPod_Control\\Music";
// The old iTunesSD of a shuffle is read whole to be put back should the new one fail.
constexpr std::uint32_t kShuffleFileLimit = 64u * 1024 * 1024;
// The new database is written under this name and renamed once whole and flushed, so that a cut
// leaves no partial iTunesDB, which would make every later try answer that a database is there.
constexpr std::u16string_view kPartialSuffix = u".new";

bool Join(const DriveRoot& root, std::u16string_view tail, DevicePath& path) {
  return path.Assign(root.view()) && path.Append(tail);
}

bool IsFolder(const DevicePath& path) {
  std::uint32_t attributes = 0;
  return platform::Current().FindEntry(path.c_str(), &attributes) &&
         (attributes & platform::kAttributeDirectory) != 0;
}

// The music folders desktop software makes on the model the device states; 20 for a model not in
// the table (or not stated).
std::uint32_t MusicFolderCount(const device::DeviceIdentity& identity) {
  const device::Model* model = device::FindModel(identity.modelNumber);
  const std::uint32_t count = model != nullptr ? model->musicFolders : kUnknownModelFolders;
  return std::min(count, kMostFolders);
}

// iPod_Control\iTunes, iPod_Control\Music and its F00... up to `count`, each made where missing
// and never through a link.
bool MakeFolders(const DriveRoot& root, std::uint32_t count) {
  DevicePath folder;
  if (!Join(root, device::kDeviceFolder, folder) || !device::EnsureFolder(root, folder)) {
    return false;
  }
  DevicePath music;
  if (!Join(root, kMusicTail, music) || !device::EnsureFolder(root, music)) return false;
  for (std::uint32_t n = 0; n < count; ++n) {
    const char16_t name[] = {u'\\', u'F', static_cast<char16_t>(u'0' + n / 10),
                             static_cast<char16_t>(u'0' + n % 10)};
    folder = music;
    if (!folder.Append(std::u16string_view(name, std::size(name))) ||
        !device::EnsureFolder(root, folder)) {
      return false;
    }
  }
  return true;
}

// Writes `image` whole under `path` + ".new", flushes it and renames it to `path`; the rename
// fails, leaving `path` alone, should a file of that name have appeared. Nothing of this call is
// left on a failure.
bool PutNewFile(const DriveRoot& root, const DevicePath& path, std::span<const std::byte> image) {
  DevicePath partial = path;
  if (!partial.Append(kPartialSuffix) || !device::StaysOnDevice(root.view(), partial.view()) ||
      image.size() > std::numeric_limits<std::uint32_t>::max()) {
    return false;
  }
  auto& os = platform::Current();
  os.DeleteFile(partial.c_str());  // left by an earlier try that was cut
  bool written = false;
  {
    File file;
    file.SetWriteMode(FileMode::Write);
    written = file.Open(partial.c_str()) &&
              file.Write(image.data(), static_cast<std::uint32_t>(image.size())) && file.Flush();
  }
  if (written && os.MoveFile(partial.c_str(), path.c_str())) return true;
  os.DeleteFile(partial.c_str());
  return false;
}

std::int32_t Refused(const char16_t* why, std::int32_t result) {
  log::Format(u"KvInitDevice error: %s.\r", why);
  return result;
}

std::int32_t NotWritten() {
  return Refused(u"the device was not set up", QO_RESULT_NOT_REWRITTEN);
}

std::int32_t Run(const char16_t* drive, const char16_t* name, DeviceSpace* space) {
  DriveRoot root;
  DevicePath control;
  if (!root.Assign(drive) || !Join(root, kControlTail, control) || !IsFolder(control)) {
    return Refused(u"no device", QO_RESULT_NO_DEVICE);
  }
  const DeviceHold hold(root.c_str());
  if (!hold.held()) {
    return Refused(u"another program is writing the device", QO_RESULT_DEVICE_BUSY);
  }
  DevicePath databasePath;
  DevicePath backupPath;
  if (!device::BuildDatabasePath(root, databasePath) || !backupPath.Assign(databasePath.view()) ||
      !backupPath.Append(device::kBackupSuffix)) {
    return NotWritten();
  }
  // A backup alone is the database an interrupted rewrite left: a blank one beside it would be
  // taken for the device's, and the next rewrite would delete the backup.
  if (device::FileIsPresent(databasePath.c_str()) || device::FileIsPresent(backupPath.c_str())) {
    return Refused(u"the device already has a database", QO_RESULT_HAS_DATABASE);
  }

  // Nothing is made through a link that would take it off the device.
  DevicePath musicPath;
  if (!Join(root, kMusicTail, musicPath) ||
      !device::StaysOnDevice(root.view(), databasePath.view()) ||
      !device::StaysOnDevice(root.view(), musicPath.view())) {
    return NotWritten();
  }

  const device::DeviceIdentity identity = ReadDeviceIdentity(root);
  const SigningCheck signing = CheckSigning(root, {});
  std::u16string playlistName(name != nullptr ? name : u"");
  if (playlistName.empty()) playlistName = kDefaultName;
  std::mt19937_64 generator{std::random_device{}()};
  const itdb::model::Database blank = itdb::BlankDatabase(
      playlistName, [&] { return generator(); }, DeviceTimeNow());
  // A shuffle whose form of iTunesSD is not known cannot be set up: it plays from that file.
  const std::optional<ShuffleDevice> shuffleDevice = FindShuffle(root);
  if (NeedsWhatIsNotWritten(signing.required) ||
      (signing.required == device::Signature::Shuffle && !shuffleDevice)) {
    return Refused(u"the device needs what the library does not write", QO_RESULT_UNSUPPORTED);
  }
  if (signing.Refused()) {
    return Refused(u"the device's signing key is unknown", QO_RESULT_KEY_UNKNOWN);
  }

  auto image = itdb::model::Serialize(blank);
  if (!image || (signing.key && !signing::SignHash58(*image, *signing.key))) return NotWritten();
  if (!MakeFolders(root, MusicFolderCount(identity))) return NotWritten();
  if (!PutNewFile(root, databasePath, *image)) return NotWritten();
  if (shuffleDevice) {
    DevicePath shufflePath;
    const auto sd = ItunesSdFor(*image, *shuffleDevice);
    const auto old = device::ReadDeviceFile(root, kItunesSdTail, kShuffleFileLimit);
    // A failed replacement has put the old iTunesSD back; the database goes again with it.
    if (!sd || !Join(root, kItunesSdTail, shufflePath) ||
        !ReplaceDatabaseFile(shufflePath.c_str(), old, *sd)) {
      platform::Current().DeleteFile(databasePath.c_str());
      return NotWritten();
    }
  }
  if (space != nullptr) device::ReportSpace(space, root.c_str());
  return QO_RESULT_OK;
}

}  // namespace

std::int32_t InitDevice(const char16_t* drive, const char16_t* name, DeviceSpace* space) {
  log::Text(u"In the function of KvInitDevice.\r");
  if (drive == nullptr || drive[0] == 0 || Length16(drive) > DriveRoot::kCapacity) {
    return Refused(u"bad argument", QO_RESULT_BAD_ARGUMENT);
  }
  try {
    return Run(drive, name, space);
  } catch (...) {
    return NotWritten();
  }
}

}  // namespace halyard::ops
