// What the two extended writers share: the device's root, its database read into the model
// (refused when missing, damaged or needing what the library does not write), the music
// folders, and the way between a track's stored location and a path on the device.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "itdb/buffer.h"
#include "itdb/database_model.h"
#include "ops/device_info.h"
#include "ops/device_records.h"
#include "ops/shuffle_files.h"
#include "signing/hash58.h"
#include "text/fixed_string.h"

namespace halyard::ops {

// The drive root for `drive` (null or empty: the device located); none when there is no device.
[[nodiscard]] std::optional<DriveRoot> DeviceRoot(const char16_t* drive);

struct LoadedDatabase {
  DevicePath path;
  itdb::Buffer image;           // the file as read, for putting it back
  itdb::model::Database model;  // with what the device recorded merged
  DeviceRecords recorded;       // to delete once the new database is in place
  // The key every image written in its place is signed with; none for a device that checks no
  // signature.
  std::optional<signing::Hash58Key> signingKey;
  // The shuffle whose iTunesSD every image written goes with; none for a device that is none.
  std::optional<ShuffleDevice> shuffle;
};

// Reads the database of the device at `root` into the model and merges what the device recorded
// since the last sync (DeviceRecords) into it; finds whether the device is a shuffle. The result
// code on failure: QO_RESULT_NOT_READ (missing or unread), QO_RESULT_DAMAGED, QO_RESULT_UNSUPPORTED
// (the device needs what the library does not write, as KvGetDeviceInfo reports it:
// RequiredSignature), QO_RESULT_KEY_UNKNOWN (it needs hash58 and no key is found that reproduces
// the signature on the device: CheckSigning).
struct LoadOutcome {
  std::int32_t result = 0;
  std::optional<LoadedDatabase> database;
};
[[nodiscard]] LoadOutcome LoadForWriting(const DriveRoot& root);
// As above, from what the device's SysInfo and SysInfoExtended were read to state.
[[nodiscard]] LoadOutcome LoadForWriting(const DriveRoot& root, const DeviceFiles& files);

// The music folder a new copy goes into: of the folders F00, F01, ... under iPod_Control\Music,
// the one holding the fewest files (the lowest number among equals), path ending in '\'. With
// no such folder, iPod_Control\Music\F00 is made. None when a folder cannot be made.
[[nodiscard]] std::optional<DevicePath> ChooseMusicFolder(const DriveRoot& root);

}  // namespace halyard::ops
