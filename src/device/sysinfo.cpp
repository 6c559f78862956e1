#include <algorithm>

#include "device/device_identity.h"

namespace halyard::device {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The dotted version in "0x01128000 (1.1.2)".
std::optional<std::string> VersionInParentheses(std::string_view value) {
  const auto open = value.find('(');
  if (open == std::string_view::npos) return std::nullopt;
  const auto close = value.find(')', open + 1);
  if (close == std::string_view::npos) return std::nullopt;
  return DottedVersion(value.substr(open + 1, close - open - 1));
}

void Keep(std::string& field, std::optional<std::string> value) {
  if (field.empty() && value) field = std::move(*value);
}

}  // namespace

std::optional<std::string> CleanValue(std::string_view raw, std::size_t maxLength) {
  const std::string_view value = Trim(raw);
  if (value.empty() || value.size() > maxLength) return std::nullopt;
  for (const char c : value) {
    if (c < 0x20 || c > 0x7E) return std::nullopt;
  }
  return std::string(value);
}

std::optional<std::string> DottedVersion(std::string_view raw) {
  auto version = CleanValue(raw, kMaxIdentityText);
  if (!version || !(version->front() >= '0' && version->front() <= '9')) return std::nullopt;
  if (version->size() > 1 && ((*version)[1] == 'x' || (*version)[1] == 'X')) return std::nullopt;
  const bool dotted = std::all_of(version->begin(), version->end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.';
  });
  if (!dotted) return std::nullopt;
  return version;
}

std::optional<std::string> NormaliseGuid(std::string_view raw) {
  std::string_view digits = Trim(raw);
  if (digits.size() >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    digits.remove_prefix(2);
  }
  if (digits.empty() || digits.size() > kGuidDigits) return std::nullopt;
  if (!std::all_of(digits.begin(), digits.end(), IsHexDigit)) return std::nullopt;
  std::string guid(kGuidDigits - digits.size(), '0');
  for (const char c : digits) {
    guid.push_back(c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c);
  }
  return guid;
}

DeviceIdentity ReadSysInfo(std::span<const std::byte> text) {
  const std::string_view all(reinterpret_cast<const char*>(text.data()), text.size());
  DeviceIdentity identity;
  std::size_t at = 0;
  while (at < all.size()) {
    // Lines end in LF, CR or CRLF; zeros (padding, or a file cut and refilled) end them too.
    std::size_t end = at;
    while (end < all.size() && all[end] != '\n' && all[end] != '\r' && all[end] != '\0') ++end;
    const std::string_view line = all.substr(at, end - at);
    at = end + 1;

    const auto colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view key = Trim(line.substr(0, colon));
    const std::string_view value = line.substr(colon + 1);
    if (key == "ModelNumStr") {
      Keep(identity.modelNumber, CleanValue(value, kMaxModelNumber));
    } else if (key == "pszSerialNumber") {
      Keep(identity.serialNumber, CleanValue(value, kMaxIdentityText));
    } else if (key == "FirewireGuid") {
      Keep(identity.firewireGuid, NormaliseGuid(value));
    } else if (key == "visibleBuildID") {
      Keep(identity.firmwareVersion, VersionInParentheses(value));
    }
  }
  return identity;
}

DeviceIdentity MergeIdentity(const DeviceIdentity& sysInfo, const DeviceIdentity& extended) {
  DeviceIdentity merged = extended;
  if (merged.modelNumber.empty()) merged.modelNumber = sysInfo.modelNumber;
  if (merged.serialNumber.empty()) merged.serialNumber = sysInfo.serialNumber;
  if (merged.firewireGuid.empty()) merged.firewireGuid = sysInfo.firewireGuid;
  if (merged.firmwareVersion.empty()) merged.firmwareVersion = sysInfo.firmwareVersion;
  if (!merged.familyId) merged.familyId = sysInfo.familyId;
  if (!merged.updaterFamilyId) merged.updaterFamilyId = sysInfo.updaterFamilyId;
  if (!merged.dbVersion) merged.dbVersion = sysInfo.dbVersion;
  if (!merged.shadowDbVersion) merged.shadowDbVersion = sysInfo.shadowDbVersion;
  if (!merged.playsVideo) merged.playsVideo = sysInfo.playsVideo;
  return merged;
}

}  // namespace halyard::device
