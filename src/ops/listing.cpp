#include "device/device.h"
#include "device/device_paths.h"
#include "itdb/track_listing.h"
#include "log/log.h"
#include "ops/load_database.h"
#include "ops/operations.h"
#include "platform/file.h"

namespace halyard::ops {
namespace {

std::int32_t MediaFileSize(const char16_t* path) {
  return static_cast<std::int32_t>(FileSize(path).value_or(0));
}

// Count mode: the track count, once every track record it counts has been walked.
std::int32_t CountTracks(const itdb::Buffer& image) {
  log::Text(u"Get Music Counter ...\r");
  const auto count = itdb::CountTracks(image.bytes());
  if (!count) return -1;
  log::Format(u"Music Counter is %d .\r", *count);
  return *count;
}

// Listing mode: fills entries[0..n) with n = min(maxCount, trackCount) and returns n.
std::int32_t ListTracks(const itdb::Buffer& image, const DriveRoot& root, TrackEntry* entries,
                        std::int32_t maxCount, DeviceSpace* space) {
  log::Text(u"Get music information ...\r");
  const auto count = itdb::ListTracks(image.bytes(), root, entries, maxCount, MediaFileSize);
  if (!count) return -1;
  if (space != nullptr) device::ReportSpace(space, root.c_str());
  log::Text(u"Exit get music information .\r");
  return *count;
}

}  // namespace

std::int32_t GetMusicInfo(const char16_t* drive, TrackEntry* entries, std::int32_t maxCount,
                          DeviceSpace* space) {
  log::Text(u"In the function of KvGetMusicInfoEx.\r");
  log::Format(u"Get Disk symbol is '%s'.", drive != nullptr ? drive : u"");
  DriveRoot root;
  if (device::CheckDeviceDatabase(drive, root) != device::DeviceCheck::Ready) return -1;
  DevicePath databasePath;
  if (!device::BuildDatabasePath(root, databasePath)) return -1;
  const itdb::Buffer image = LoadDatabase(databasePath.c_str());

  if (entries != nullptr) return ListTracks(image, root, entries, maxCount, space);
  if (maxCount != 0) return CountTracks(image);
  if (space != nullptr) device::ReportSpace(space, root.c_str());
  return 0;
}

}  // namespace halyard::ops
