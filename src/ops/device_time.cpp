#include "ops/device_time.h"

#include <chrono>

namespace halyard::ops {
namespace {

constexpr std::int64_t kDeviceEpochOffset = 2082844800;  // 1904-01-01 to 1970-01-01

}  // namespace

std::uint32_t DeviceTimeNow() {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
  return static_cast<std::uint32_t>(seconds + kDeviceEpochOffset);
}

}  // namespace halyard::ops
