// The device's folder and file names, appended directly to a drive root such as "E:\".
#pragma once

#include "text/fixed_string.h"

namespace halyard::device {

inline constexpr char16_t kDeviceFolder[] = u"iPod_Control\\iTunes";
inline constexpr char16_t kDatabaseTail[] = u"iPod_Control\\iTunes\\iTunesDB";
inline constexpr char16_t kBackupSuffix[] = u".bak";

// databasePath = root + "iPod_Control\iTunes\iTunesDB". False when it does not fit (it always
// fits after a root of at most 9 units).
[[nodiscard]] inline bool BuildDatabasePath(const DriveRoot& root, DevicePath& databasePath) {
  databasePath.Clear();
  return databasePath.Append(root.view()) && databasePath.Append(kDatabaseTail);
}

}  // namespace halyard::device
