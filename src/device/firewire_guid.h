// The FireWire GUID that a device's database signature is keyed by.
#pragma once

#include <cstdint>
#include <string>

#include "device/device_identity.h"
#include "text/fixed_string.h"

namespace halyard::device {

struct FirewireGuid {
  std::string digits;  // 16 upper-case hex digits; empty when none is found
};

// The GUID as the device states it in SysInfoExtended, else in SysInfo (both as read into
// `extended` and `sysInfo`), else the serial number of the disk holding `root` when that is 16
// hex digits, as a device's USB serial number is.
[[nodiscard]] FirewireGuid FindFirewireGuid(const DriveRoot& root, const DeviceIdentity& sysInfo,
                                            const DeviceIdentity& extended);

// As above, reading both files from below `root`.
[[nodiscard]] FirewireGuid FindFirewireGuid(const DriveRoot& root);

}  // namespace halyard::device
