// The clock every write stamps its records with.
#pragma once

#include <cstdint>

namespace halyard::ops {

// Now, in seconds since 1904-01-01 as the device keeps time.
[[nodiscard]] std::uint32_t DeviceTimeNow();

}  // namespace halyard::ops
