// On Windows the drive root itself becomes the current folder.
#include "support/current_folder.h"

namespace halyard::test {

CurrentFolderScope::CurrentFolderScope(const std::u16string& root) {
  std::error_code ec;
  previous_ = std::filesystem::current_path(ec);
  if (ec) return;
  std::filesystem::current_path(std::filesystem::path(std::wstring(root.begin(), root.end())), ec);
  changed_ = !ec;
}

CurrentFolderScope::~CurrentFolderScope() {
  std::error_code ec;
  if (changed_) std::filesystem::current_path(previous_, ec);
}

}  // namespace halyard::test
