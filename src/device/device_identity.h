// What a device says about itself in iPod_Control\Device\SysInfo (text lines "key: value") and
// iPod_Control\Device\SysInfoExtended (an XML property list). Both readers take the file's bytes
// as they are, whatever they hold: refurbished and flash-modified devices carry files that are
// cut short, padded with zeros or partly overwritten, so a value that does not read cleanly is
// left out rather than guessed at, and nothing else is given up for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace halyard::device {

// Longest values kept: they must fit the host's record fields with their terminators.
inline constexpr std::size_t kMaxModelNumber = 31;
inline constexpr std::size_t kMaxIdentityText = 63;
// The FireWire GUID is a 64-bit number, written as 16 hex digits.
inline constexpr std::size_t kGuidDigits = 16;

struct DeviceIdentity {
  std::string modelNumber;  // as the device states it, such as "xA147"
  std::string serialNumber;
  std::string firewireGuid;     // 16 upper-case hex digits, no prefix
  std::string firmwareVersion;  // dotted, such as "1.1.2"
  std::optional<std::uint32_t> familyId;
  std::optional<std::uint32_t> updaterFamilyId;
  std::optional<std::uint32_t> dbVersion;
  // A shuffle's form of iTunesSD: 1 for the first generations' form, 2 for the later one.
  std::optional<std::uint32_t> shadowDbVersion;
  // Stated when the file lists the codecs the device plays: whether video codecs are among them.
  std::optional<bool> playsVideo;
};

// The values of a SysInfo file: ModelNumStr, pszSerialNumber, FirewireGuid, and the dotted
// version that visibleBuildID gives in parentheses. The first clean value of each key counts.
[[nodiscard]] DeviceIdentity ReadSysInfo(std::span<const std::byte> text);

// The values of a SysInfoExtended file's top-level dictionary: ModelNumStr, SerialNumber,
// FireWireGUID, VisibleBuildID (when dotted), FamilyID, UpdaterFamilyID, DBVersion,
// ShadowDBVersion, and whether its AudioCodecs and VideoCodecs dictionaries name video codecs. Only
// the subset of XML a property list uses is read; nested dictionaries and arrays are stepped over,
// whatever they hold (devices put <key> elements directly inside arrays).
[[nodiscard]] DeviceIdentity ReadSysInfoExtended(std::span<const std::byte> xml);

// Field by field: the extended file's value where it states one, else the plain file's.
[[nodiscard]] DeviceIdentity MergeIdentity(const DeviceIdentity& sysInfo,
                                           const DeviceIdentity& extended);

// A value as read, trimmed of blanks: none unless it is 1 to `maxLength` printable ASCII
// characters (anything else is a garbled value).
[[nodiscard]] std::optional<std::string> CleanValue(std::string_view raw, std::size_t maxLength);

// A firmware version in its dotted form ("1.1.2"): digits, letters and dots, starting with a
// digit. None for anything else, such as the hex form of a build ID ("0x01128000").
[[nodiscard]] std::optional<std::string> DottedVersion(std::string_view raw);

// A GUID as either file writes it ("0x000A27001F3B2C4D" or "000A27001F3B2C4D") in the form the
// host receives: 16 upper-case hex digits, short values padded with leading zeros. None for
// anything but 1 to 16 hex digits after an optional 0x.
[[nodiscard]] std::optional<std::string> NormaliseGuid(std::string_view raw);

}  // namespace halyard::device
