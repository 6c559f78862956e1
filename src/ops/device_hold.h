// Holding a device while its database is read, changed and replaced, so that two writers on one
// machine never interleave: the later one would otherwise replace the database with one made
// from what it read before the earlier one's change, losing that change.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace halyard::ops {

// How long a writer waits for another program to let go of the device.
inline constexpr std::uint32_t kDeviceHoldWaitMs = 10'000;

class DeviceHold {
 public:
  // Waits up to kDeviceHoldWaitMs for the device at drive root `root`.
  explicit DeviceHold(const char16_t* root)
      : lock_(platform::Current().LockDevice(root, kDeviceHoldWaitMs)) {}
  ~DeviceHold() {
    if (lock_ != nullptr) platform::Current().UnlockDevice(lock_);
  }
  DeviceHold(const DeviceHold&) = delete;
  DeviceHold& operator=(const DeviceHold&) = delete;

  // False when another program held the device for the whole wait, or it cannot be held.
  [[nodiscard]] bool held() const { return lock_ != nullptr; }

 private:
  platform::DeviceLock lock_;
};

}  // namespace halyard::ops
