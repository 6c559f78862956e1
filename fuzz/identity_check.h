// The promises of the device's self-description readers about any input: every value kept is
// clean printable ASCII that fits its field of the host's record, and a GUID is 16 upper-case
// hex digits.
#pragma once

#include <string>

#include "device/device_identity.h"
#include "harness.h"

namespace halyard::fuzz {

inline void CheckClean(const std::string& value, std::size_t maxLength, const char* what) {
  if (value.size() > maxLength) Broken(what);
  for (const char c : value) {
    if (c < 0x20 || c > 0x7E) Broken(what);
  }
  if (!value.empty() && (value.front() == ' ' || value.back() == ' ')) Broken(what);
}

inline void CheckIdentity(const device::DeviceIdentity& identity) {
  CheckClean(identity.modelNumber, device::kMaxModelNumber, "model number not clean");
  CheckClean(identity.serialNumber, device::kMaxIdentityText, "serial number not clean");
  CheckClean(identity.firmwareVersion, device::kMaxIdentityText, "firmware version not clean");
  const std::string& guid = identity.firewireGuid;
  if (!guid.empty() && guid.size() != device::kGuidDigits) Broken("GUID not 16 digits");
  for (const char c : guid) {
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) Broken("GUID not upper-case hex");
  }
}

}  // namespace halyard::fuzz
