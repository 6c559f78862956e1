#include "device/device.h"
#include "device/device_links.h"
#include "device/device_paths.h"
#include "itdb/basic_remove.h"
#include "itdb/database.h"
#include "itdb/deletable_file.h"
#include "log/log.h"
#include "ops/device_hold.h"
#include "ops/device_records.h"
#include "ops/load_database.h"
#include "ops/operations.h"
#include "ops/replace_database.h"
#include "ops/signing_check.h"
#include "platform/platform.h"

namespace halyard::ops {

std::int32_t DeleteMusic(const char16_t* drive, std::int32_t trackId, const char16_t* mediaPath,
                         DeviceSpace* space) {
  log::Text(u"In the function of KvDeleteMusicEx.\r");
  DriveRoot root;
  if (device::CheckDeviceDatabase(drive, root) != device::DeviceCheck::Ready) {
    return QO_DELETE_NO_DEVICE;
  }
  DevicePath databasePath;
  if (!device::BuildDatabasePath(root, databasePath)) return QO_DELETE_NO_DEVICE;
  // Waits for another writer to finish, then goes on held or not, as it always has.
  const DeviceHold hold(root.c_str());
  log::Format(u"Get Disk sysbol is '%s'\r", root.c_str());

  const itdb::Buffer image = LoadDatabase(databasePath.c_str());
  // The count decides first, whatever else the file holds.
  if (itdb::ClassifyImage(image.bytes()) == itdb::ImageKind::LaterKind) {
    log::Text(u"Delete iPod file error: KvDeleteMusicEx to six generation failed.\r");
    return QO_DELETE_NOT_WRITTEN;
  }
  const auto shuffle = FindShuffle(root);
  DeviceRecords recorded(root, shuffle);
  const auto merged = recorded.MergedImage(image.bytes());
  itdb::basic::Removed removed = itdb::basic::RemoveTrack(
      merged ? std::span<const std::byte>(*merged) : image.bytes(), trackId);
  if (removed.result == itdb::basic::Result::NotBuilt) {
    log::Text(u"Delete iPod file error: not enough memory to rebuild the database.\r");
    return QO_DELETE_NOT_WRITTEN;
  }
  if (removed.result != itdb::basic::Result::Done) {
    log::Text(
        u"Delete iPod file error: the database cannot be read or is damaged, left as it is.\r");
    return QO_DELETE_NOT_WRITTEN;
  }

  // Signed as the device checks it when its key is found and agrees (and the header holds the
  // field); else written as always.
  std::optional<signing::Hash58Key> signingKey = CheckSigning(root, image.bytes()).key;
  if (!signing::HoldsHash58Field(image.bytes())) signingKey.reset();
  if (!ReplaceDatabase(databasePath.c_str(), image.bytes(), removed.image, signingKey, shuffle)) {
    log::Text(u"Write new ITunesDB file Failed, can not rename iTunesDB!\r");
    return QO_DELETE_NOT_WRITTEN;
  }
  recorded.DeleteMerged();
  // Only a file of the music folders that no remaining track names; any other is kept, as a
  // file that cannot be deleted is.
  const std::u16string_view media(mediaPath == nullptr ? u"" : mediaPath, Length16(mediaPath));
  if (mediaPath != nullptr && itdb::IsDeletableMediaFile(root.view(), media, *removed.remaining) &&
      device::StaysOnDevice(root.view(), media)) {
    platform::Current().DeleteFile(mediaPath);
  }
  log::Text(u"Write new ITunesDB file successfully!\r");
  if (space != nullptr) device::ReportSpace(space, root.c_str());
  return QO_DELETE_OK;
}

}  // namespace halyard::ops
