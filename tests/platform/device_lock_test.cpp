// Holding a device: a hold keeps every other holder out until it is let go, a waiter gets the
// device as soon as that happens, and a wait that runs out gives nothing. Holders here are other
// threads; ConcurrentWriters shows the same between processes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/platform.h"
#include "support/drive_env.h"

namespace halyard::test {
namespace {

using namespace std::chrono_literals;

// Whether another writer, on a thread of its own, gets the device within `timeoutMs` (it lets
// go again at once).
bool AnotherThreadGets(const std::u16string& root, std::uint32_t timeoutMs) {
  bool got = false;
  std::thread([&] {
    platform::DeviceLock lock = platform::Native().LockDevice(root.c_str(), timeoutMs);
    got = lock != nullptr;
    if (got) platform::Native().UnlockDevice(lock);
  }).join();
  return got;
}

TEST(DeviceLock, AHoldKeepsOthersOutUntilItIsLetGo) {
  DriveEnv env;
  const std::u16string device = env.Mount('E', platform::DriveType::Removable);
  const std::u16string other = env.Mount('F', platform::DriveType::Removable);
  auto& os = platform::Native();

  platform::DeviceLock held = os.LockDevice(device.c_str(), 0);
  ASSERT_NE(held, nullptr);
  EXPECT_FALSE(AnotherThreadGets(device, 50));
  EXPECT_TRUE(AnotherThreadGets(other, 0)) << "another device is another lock";
  os.UnlockDevice(held);
  EXPECT_TRUE(AnotherThreadGets(device, 0));
}

TEST(DeviceLock, AWaiterGetsTheDeviceWhenTheHolderLetsGo) {
  DriveEnv env;
  const std::u16string device = env.Mount('E', platform::DriveType::Removable);
  auto& os = platform::Native();
  platform::DeviceLock held = os.LockDevice(device.c_str(), 0);
  ASSERT_NE(held, nullptr);

  std::atomic<bool> got{false};
  std::thread waiter([&] {
    platform::DeviceLock lock = platform::Native().LockDevice(device.c_str(), 10'000);
    got = lock != nullptr;
    if (lock != nullptr) platform::Native().UnlockDevice(lock);
  });
  std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(got) << "the waiter had the device while it was held";
  os.UnlockDevice(held);
  waiter.join();
  EXPECT_TRUE(got);
}

}  // namespace
}  // namespace halyard::test
