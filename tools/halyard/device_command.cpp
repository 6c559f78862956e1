// halyard device: which device this is, what its database holds, and whether the library can
// write it (--json: one object with every field of the record).
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "command.h"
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
