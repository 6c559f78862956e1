// Installs a test's platform (a FaultPlatform, say) as the current one for as long as the guard
// lives, and the native backend again when it ends, also when a failed ASSERT leaves the test
// early, so that no later test runs on a platform whose owner is gone.
#pragma once

#include "platform/platform.h"

namespace halyard::test {

class InstalledPlatform {
 public:
  explicit InstalledPlatform(platform::Platform& platform) { platform::SetCurrent(&platform); }
  ~InstalledPlatform() { platform::SetCurrent(nullptr); }
  InstalledPlatform(const InstalledPlatform&) = delete;
  InstalledPlatform& operator=(const InstalledPlatform&) = delete;
};

// Runs `body` with `platform` installed and returns what it returns.
template <typename Body>
auto WithPlatform(platform::Platform& platform, Body&& body) {
  const InstalledPlatform installed(platform);
  return body();
}

}  // namespace halyard::test
