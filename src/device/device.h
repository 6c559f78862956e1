// Finding the device among the computer's drives, checking its database, reporting its space.
#pragma once

#include <cstdint>

#include "Qo_Halyard.h"
#include "text/fixed_string.h"

namespace halyard::device {

// Scans the drive roots in the system's order for the first removable drive other than A that
// holds the folder iPod_Control\iTunes, logging each drive's type. True with `root` set to it;
// false with `root` unchanged.
[[nodiscard]] bool LocateDevice(DriveRoot& root);

// What CheckDeviceDatabase found.
enum class DeviceCheck : std::uint8_t {
  Ready,       // the device's database opens for reading
  NoDevice,    // no device found, or a root longer than its buffer
  NoDatabase,  // a device, but its database does not open
};

// Takes the host's drive argument (null or empty: locate the device; longer than a drive root
// buffer holds: no device) and checks that the device's database opens for reading. Ready with
// `root` holding the root used; otherwise logs why not (`root` then holds the root used when
// there was one; a database path too long for its buffer is not logged).
[[nodiscard]] DeviceCheck CheckDeviceDatabase(const char16_t* drive, DriveRoot& root);

// Logs the "Can't find iPod" line of the device checks.
void LogDeviceNotFound();

// Fills `space` with the volume figures of `root` in MiB, logging them. The volume query's
// outcome is not examined: a failed query reports zeros.
void ReportSpace(DeviceSpace* space, const char16_t* root);

// True when a directory entry of that name exists, whatever its attributes.
[[nodiscard]] bool FileIsPresent(const char16_t* path);

}  // namespace halyard::device
