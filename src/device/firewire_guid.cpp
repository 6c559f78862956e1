#include "device/firewire_guid.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "device/device_files.h"
#include "platform/platform.h"

namespace halyard::device {

FirewireGuid FindFirewireGuid(const DriveRoot& root, const DeviceIdentity& sysInfo,
                              const DeviceIdentity& extended) {
  if (!extended.firewireGuid.empty()) return {extended.firewireGuid};
  if (!sysInfo.firewireGuid.empty()) return {sysInfo.firewireGuid};
  // Room for any serial a disk reports: one longer than 16 digits is not a GUID.
  std::array<char, 128> serial{};
  if (!platform::Current().GetDiskSerialNumber(root.c_str(), serial.data(), serial.size())) {
    return {};
  }
  const std::string_view digits(serial.data());
  // Exactly 16 digits: a shorter serial is some other number, not one to pad into a GUID.
  const auto hex = [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  };
  if (digits.size() != kGuidDigits || !std::all_of(digits.begin(), digits.end(), hex)) return {};
  auto guid = NormaliseGuid(digits);
  if (!guid) return {};
  return {std::move(*guid)};
}

FirewireGuid FindFirewireGuid(const DriveRoot& root) {
  return FindFirewireGuid(
      root, ReadSysInfo(ReadDeviceFile(root, kSysInfoTail, kSysInfoLimit)),
      ReadSysInfoExtended(ReadDeviceFile(root, kSysInfoExtendedTail, kSysInfoExtendedLimit)));
}

}  // namespace halyard::device
