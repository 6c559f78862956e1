#include "platform/emulated/device_locks.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <thread>

namespace halyard::platform {
namespace {

// How often a waiter asks again for a folder lock held by someone else: flock has no timed wait.
constexpr std::chrono::milliseconds kPollInterval{5};

struct Hold {
  int fd = -1;                   // the locked folder, or -1
  const void* volume = nullptr;  // the held memory volume, or null
};

}  // namespace

DeviceLock DeviceLocks::LockFolder(const std::filesystem::path& folder,
                                   std::chrono::milliseconds timeout) {
  // Each hold opens the folder anew: flock locks belong to one open file description, so two
  // threads of this process exclude each other just as two processes do.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline) {
      ::close(fd);
      return nullptr;
    }
    std::this_thread::sleep_for(kPollInterval);
  }
  return new Hold{fd, nullptr};
}

DeviceLock DeviceLocks::LockVolume(const void* volume, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  if (!released_.wait_for(lock, timeout, [&] { return heldVolumes_.count(volume) == 0; })) {
    return nullptr;
  }
  heldVolumes_.insert(volume);
  return new Hold{-1, volume};
}

void DeviceLocks::Unlock(DeviceLock lock) {
  std::unique_ptr<Hold> hold(static_cast<Hold*>(lock));
  if (!hold) return;
  if (hold->fd >= 0) {
    ::close(hold->fd);  // closing the last descriptor of the description lets go of the lock
    return;
  }
  {
    std::lock_guard guard(mutex_);
    heldVolumes_.erase(hold->volume);
  }
  released_.notify_all();
}

}  // namespace halyard::platform
