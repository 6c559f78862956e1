// halyard device: which device this is, what its database holds, and whether the library can
// write it (--json: one object with every field of the record); for a device that checks a
// signature, where its key came from and whether it reproduces the signature on the device.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "command.h"
#include "drives.h"
#include "json_text.h"
#include "result_text.h"
#include "writable_text.h"

namespace halyard::tool {
namespace {

const char* FamilyName(uint32_t family) {
  switch (family) {
    case 1:
      return "iPod";
    case 2:
      return "iPod mini";
    case 3:
      return "iPod nano";
    case 4:
      return "iPod shuffle";
    default:
      return "unknown";
  }
}

// The one line that says whether the library writes this database, and why not.
std::string WritableLine(const DeviceInfo& info) {
  if (info.writable == 1) {
    if (info.signature == QO_SIGNATURE_UNKNOWN) {
      return "writable: yes (the model is unknown and the database names no signature; most such "
             "devices read a plain database)";
    }
    return "writable: yes";
  }
  return "writable: no, " + WhyNotWritable(info);
}

// Up to the first `limit` bytes of a file of the device; empty when it does not read.
std::string DeviceFile(const std::u16string& root, std::u16string_view tail, std::size_t limit) {
  const auto path = HostPath(root, tail);
  if (!path) return {};
  std::ifstream file(*path, std::ios::binary);
  std::string bytes(limit, '\0');
  file.read(bytes.data(), static_cast<std::streamsize>(limit));
  bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(file.gcount(), 0)));
  return bytes;
}

std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return text;
}

// Where the library found the GUID it reports, looked up in the same order: SysInfoExtended,
// SysInfo, then the serial number the drive's disk reports.
std::string KeySource(const std::u16string& root, const std::string& guid) {
  // A short value in a file is padded with zeros in the record.
  std::string digits = guid.substr(std::min(guid.find_first_not_of('0'), guid.size()));
  if (digits.empty()) digits = "0";
  const auto states = [&](std::u16string_view tail, const char* key) {
    const std::string text = Upper(DeviceFile(root, tail, 1 << 20));
    return text.find(Upper(key)) != std::string::npos && text.find(digits) != std::string::npos;
  };
  if (states(u"iPod_Control\\Device\\SysInfoExtended", "FireWireGUID")) {
    return "from SysInfoExtended (FireWireGUID)";
  }
  if (states(u"iPod_Control\\Device\\SysInfo", "FirewireGuid")) {
    return "from SysInfo (FirewireGuid)";
  }
  return "from the drive's USB serial number";
}

// Whether the key the library found reproduces the signature on the device, as its writers
// check before they change anything.
std::string SignatureCheck(const DeviceInfo& info, const std::u16string& root) {
  if (info.notWritableReason == QO_RESULT_KEY_UNKNOWN) {
    return info.firewireGuid[0] == 0 ? "no key found: the database is not written"
                                     : "the key does not reproduce the signature on the device";
  }
  if (info.writable != 1) return "not checked";
  constexpr std::size_t kSignatureAt = 0x58;
  constexpr std::size_t kSignatureSize = 20;
  const std::string header =
      DeviceFile(root, u"iPod_Control\\iTunes\\iTunesDB", kSignatureAt + kSignatureSize);
  // The field is the header's only when the header's length (at 4) reaches past it.
  const auto byte = [&](std::size_t at) { return static_cast<std::uint32_t>(header[at] & 0xFF); };
  const bool carried =
      header.size() == kSignatureAt + kSignatureSize &&
      (byte(4) | byte(5) << 8 | byte(6) << 16 | byte(7) << 24) >= kSignatureAt + kSignatureSize &&
      std::any_of(header.begin() + kSignatureAt, header.end(), [](char c) { return c != 0; });
  return carried ? "the key reproduces the signature on the device"
                 : "the database on the device carries no signature yet: the next write signs it";
}

std::string Layout(const DeviceInfo& info) {
  std::string types;
  for (uint32_t i = 0; i < info.dataSetCount && i < 16; ++i) {
    if (!types.empty()) types += ", ";
    types += std::to_string(info.dataSetTypes[i]);
  }
  return types;
}

void PrintJson(const DeviceInfo& info) {
  std::printf("{\"root\": %s, \"modelNumber\": %s, \"modelName\": %s,\n",
              JsonString(FromQo(info.root)).c_str(), JsonString(FromQo(info.modelNumber)).c_str(),
              JsonString(FromQo(info.modelName)).c_str());
  std::printf(" \"family\": %u, \"generation\": %u, \"serialNumber\": %s, \"firewireGuid\": %s,\n",
              info.family, info.generation, JsonString(FromQo(info.serialNumber)).c_str(),
              JsonString(FromQo(info.firewireGuid)).c_str());
  std::printf(" \"firmwareVersion\": %s, \"signature\": %" PRIu32 ", \"databaseVersion\": %u,\n",
              JsonString(FromQo(info.firmwareVersion)).c_str(), info.signature,
              info.databaseVersion);
  std::printf(" \"dataSetCount\": %u, \"dataSetTypes\": [%s], \"trackCount\": %u,\n",
              info.dataSetCount, Layout(info).c_str(), info.trackCount);
  std::printf(" \"playlistCount\": %u, \"writable\": %u, \"notWritableReason\": %u,\n",
              info.playlistCount, info.writable, info.notWritableReason);
  std::printf(
      " \"musicFolderCount\": %u, \"supportsVideo\": %u, \"totalMb\": %d, \"freeMb\": %d}\n",
      info.musicFolderCount, info.supportsVideo, info.totalMb, info.freeMb);
}

int Device(Args& args) {
  const bool json = args.Flag("--json");
  const auto drive = DriveArgument(args);
  DeviceInfo info;
  std::memset(&info, 0, sizeof(info));
  info.structSize = sizeof(info);
  const int32_t result = KvGetDeviceInfo(drive.empty() ? nullptr : drive.c_str(), &info);
  if (IsFailure(Export::GetDeviceInfo, result)) {
    return FailWithResult(Export::GetDeviceInfo, result, "describe the device");
  }
  if (json) {
    PrintJson(info);
    return 0;
  }
  const std::string name = FromQo(info.modelName);
  const std::string number = FromQo(info.modelNumber);
  std::printf("device      %s\n", FromQo(info.root).c_str());
  std::printf("model       %s%s%s\n", name.empty() ? "unknown" : name.c_str(),
              number.empty() ? "" : ", model number ", number.c_str());
  std::printf("family      %s, generation %u\n", FamilyName(info.family), info.generation);
  std::printf("serial      %s\n", FromQo(info.serialNumber).c_str());
  std::printf("FireWire    %s\n", FromQo(info.firewireGuid).c_str());
  std::printf("firmware    %s\n", FromQo(info.firmwareVersion).c_str());
  std::printf("signature   %s\n", SignatureName(info.signature));
  const std::string guid = FromQo(info.firewireGuid);
  const std::u16string root(info.root, info.root + std::char_traits<QoChar>::length(info.root));
  if (info.signature == QO_SIGNATURE_HASH58) {
    std::printf("key         %s\n",
                guid.empty() ? "none found" : (guid + " " + KeySource(root, guid)).c_str());
    std::printf("check       %s\n", SignatureCheck(info, root).c_str());
  }
  std::printf("database    version 0x%X, %u data sets (types %s)\n", info.databaseVersion,
              info.dataSetCount, Layout(info).c_str());
  std::printf("tracks      %u\n", info.trackCount);
  std::printf("playlists   %u\n", info.playlistCount);
  std::printf("music       %u folders, video %s\n", info.musicFolderCount,
              info.supportsVideo != 0 ? "yes" : "no");
  std::printf("space       total %d MiB, free %d MiB\n", info.totalMb, info.freeMb);
  std::printf("%s\n", WritableLine(info).c_str());
  return 0;
}

}  // namespace

HALYARD_COMMAND(device, "device", "device [--json] [--drive E:\\]",
                "tell which device this is, what its database holds and whether it can be written",
                Device);

}  // namespace halyard::tool
