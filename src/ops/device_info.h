// KvGetDeviceInfo: which device this is, what its database holds, and whether the extended
// writer may rewrite that database.
#pragma once

#include <cstdint>
#include <span>

#include "Qo_Halyard.h"
#include "device/device_identity.h"
#include "device/model_table.h"
#include "itdb/database_summary.h"
#include "text/fixed_string.h"

namespace halyard::ops {

// Fills `info` (whose structSize the caller has set to sizeof(DeviceInfo)) for the device at
// `drive`, or for the device found among the drives when `drive` is null or empty. 0 with `info`
// filled; 1 for a missing record or a size this library does not know; 4 when there is no
// device there (or none is found). `info` is left as it was unless the result is 0.
[[nodiscard]] std::int32_t GetDeviceInfo(const char16_t* drive, DeviceInfo* info);

// What SysInfo and SysInfoExtended of a device state, each file read once for a whole call.
struct DeviceFiles {
  device::DeviceIdentity sysInfo;
  device::DeviceIdentity extended;
  device::DeviceIdentity merged;  // field by field the extended file's value where it states one
};
[[nodiscard]] DeviceFiles ReadDeviceFiles(const DriveRoot& root);

// What SysInfo and SysInfoExtended of the device at `root` state, field by field the extended
// file's value where it states one.
[[nodiscard]] device::DeviceIdentity ReadDeviceIdentity(const DriveRoot& root);

// What the device at `root` needs beside a plain database, as KvGetDeviceInfo reports it: from
// what SysInfo and SysInfoExtended state (the model, the FamilyID, the DBVersion), else from the
// hints of the database header at the start of `image`; Unknown when neither tells. The extended
// writers refuse (result 8) exactly when this is what the library does not write
// (NeedsWhatIsNotWritten), and sign hash58 (see CheckSigning).
[[nodiscard]] device::Signature RequiredSignature(const DriveRoot& root,
                                                  std::span<const std::byte> image);
// As above, from what the device's files were read to state.
[[nodiscard]] device::Signature RequiredSignature(const device::DeviceIdentity& identity,
                                                  std::span<const std::byte> image);

// False for a device whose model is known to play no video; an unknown model may.
[[nodiscard]] bool MayPlayVideo(const device::DeviceIdentity& identity);

// True when `signature` is something the library does not write (it signs hash58 and writes a
// shuffle's iTunesSD).
[[nodiscard]] constexpr bool NeedsWhatIsNotWritten(device::Signature signature) {
  return signature != device::Signature::None && signature != device::Signature::Unknown &&
         signature != device::Signature::Hash58 && signature != device::Signature::Shuffle;
}

// The signature that the database header's own fields point to, for a device whose model is not
// known; Unknown when the header gives no hint.
[[nodiscard]] device::Signature HintedSignature(const itdb::SignatureFields& fields);

}  // namespace halyard::ops
