#include "device_option.h"

#ifndef _WIN32
#include "drive_table.h"
#endif

#include <cstdlib>
#include <filesystem>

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
  // The emulated Windows reads its drive table once, at the library's first call.
  const std::string table = "E=removable:" + platform::drive_table::EscapeFolder(
                                                 std::filesystem::absolute(folder, ec).string());
  return setenv("HALYARD_EMULATED_DRIVES", table.c_str(), 1) == 0;
#endif
}

}  // namespace halyard::tool
