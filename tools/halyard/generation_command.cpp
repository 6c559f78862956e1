// halyard generation: whether the device's database is of the later kind, which the basic add
// and delete refuse, and whether tracks can be added and deleted at all, as KvGetDeviceInfo
// tells it of the same device.
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "command.h"
#include "result_text.h"
#include "writable_text.h"

namespace halyard::tool {
namespace {

// KvGetIpodGeneration finds the device itself; KvGetDeviceInfo without a drive finds the same.
std::optional<DeviceInfo> DescribeFoundDevice() {
  DeviceInfo info;
  std::memset(&info, 0, sizeof(info));
  info.structSize = sizeof(info);
  if (KvGetDeviceInfo(nullptr, &info) != QO_RESULT_OK) return std::nullopt;
  return info;
}

std::string KindText(int32_t generation) {
  return generation == QO_GENERATION_LATER
             ? "later kind: more than four data sets, which the basic add and delete refuse"
             : "earlier kind";
}

std::string WritableText(const std::optional<DeviceInfo>& info) {
  if (!info) return "";
  if (info->writable == 1) return "; tracks can be added and deleted";
  return "; tracks cannot be added or deleted: " + WhyNotWritable(*info);
}

int Generation(Args& args) {
  const bool json = args.Flag("--json");
  const int32_t result = KvGetIpodGeneration();
  if (result != QO_GENERATION_LATER && result != QO_GENERATION_EARLIER) {
    return FailWithResult(Export::GetIpodGeneration, result, "ask the database kind");
  }
  const auto info = DescribeFoundDevice();
  if (json) {
    std::printf("{\"generation\": %d, \"rewritable\": %s", result,
                info && info->writable == 1 ? "true" : "false");
    if (info) std::printf(", \"notWritableReason\": %u", info->notWritableReason);
    std::printf("}\n");
  } else {
    std::printf("%d (%s%s)\n", result, KindText(result).c_str(), WritableText(info).c_str());
  }
  return 0;
}

}  // namespace

HALYARD_COMMAND(generation, "generation", "generation [--json]",
                "tell whether the first device's database is of the later kind and whether tracks "
                "can be added and deleted",
                Generation);

}  // namespace halyard::tool
