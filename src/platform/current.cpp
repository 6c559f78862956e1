#include <atomic>

#include "platform/platform.h"

namespace halyard::platform {
namespace {
std::atomic<Platform*> installed{nullptr};
}

Platform& Current() {
  Platform* p = installed.load(std::memory_order_acquire);
  return p != nullptr ? *p : Native();
}

void SetCurrent(Platform* platform) {
  installed.store(platform, std::memory_order_release);
}

}  // namespace halyard::platform
