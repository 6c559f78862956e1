// On Linux a relative Windows path is resolved against the process's current folder: the host
// folder behind the drive becomes it.
#include "platform/emulated/emulated_platform.h"
#include "support/current_folder.h"

namespace halyard::test {

CurrentFolderScope::CurrentFolderScope(const std::u16string& root) {
  std::error_code ec;
  previous_ = std::filesystem::current_path(ec);
  const auto host = platform::EmulatedPlatform::Instance().HostPath(root.c_str());
  if (ec || !host) return;
  std::filesystem::current_path(*host, ec);
  changed_ = !ec;
}

CurrentFolderScope::~CurrentFolderScope() {
  std::error_code ec;
  if (changed_) std::filesystem::current_path(previous_, ec);
}

}  // namespace halyard::test
