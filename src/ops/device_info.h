// KvGetDeviceInfo: which device this is, what its database holds, and whether the extended
// writer may rewrite that database.
#pragma once

#include <cstdint>

#include "Qo_Halyard.h"
#include "device/model_table.h"
#include "itdb/database_summary.h"

namespace halyard::ops {

// Fills `info` (whose structSize the caller has set to sizeof(DeviceInfo)) for the device at
// `drive`, or for the device found among the drives when `drive` is null or empty. 0 with `info`
// filled; 1 for a missing record or a size this library does not know; 4 when there is no
// device there (or none is found). `info` is left as it was unless the result is 0.
[[nodiscard]] std::int32_t GetDeviceInfo(const char16_t* drive, DeviceInfo* info);

// The signature that the database header's own fields point to, for a device whose model is not
// known; Unknown when the header gives no hint.
[[nodiscard]] device::Signature HintedSignature(const itdb::SignatureFields& fields);

}  // namespace halyard::ops
