// The emulation's holds on devices: an advisory lock (flock) on the host folder of a drive kept
// in a folder, which other processes of the machine see, and a table of held volumes for drives
// kept in memory, which only this process has.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <set>

#include "platform/platform.h"

namespace halyard::platform {

class DeviceLocks {
 public:
  // Waits at most `timeout` for the lock on `folder`; null when it was not had.
  DeviceLock LockFolder(const std::filesystem::path& folder, std::chrono::milliseconds timeout);
  // Waits at most `timeout` for the volume that `volume` stands for; null when it was not had.
  DeviceLock LockVolume(const void* volume, std::chrono::milliseconds timeout);
  void Unlock(DeviceLock lock);

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  std::set<const void*> heldVolumes_;
};

}  // namespace halyard::platform
