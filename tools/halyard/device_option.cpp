#include "device_option.h"

#include <filesystem>

#ifndef _WIN32
#include "platform/emulated/emulated_platform.h"
#endif

namespace halyard::tool {

bool ApplyDeviceOption(Args& args) {
  if (!args.HasOption("--device")) return true;
  const std::string folder = args.Option("--device");
#ifdef _WIN32
  (void)folder;
  Fail("--device is for the emulated drives on Linux; on Windows use --drive E:\\");
  return false;
#else
  std::error_code ec;
  if (folder.empty() || !std::filesystem::is_directory(folder, ec)) {
    Fail("--device needs an existing folder");
    return false;
  }
  platform::EmulatedPlatform::Instance().MountDrive('E', platform::DriveType::Removable,
                                                    std::filesystem::absolute(folder, ec));
  return true;
#endif
}

}  // namespace halyard::tool
