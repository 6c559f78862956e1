// Makes a test drive's root the process's current folder for the length of a scope, so that
// relative device paths (an empty drive root) land on that drive. The previous current folder
// is restored at the end.
#pragma once

#include <filesystem>
#include <string>

namespace halyard::test {

class CurrentFolderScope {
 public:
  // `root` is a drive root of the environment, such as u"E:\\".
  explicit CurrentFolderScope(const std::u16string& root);
  ~CurrentFolderScope();
  CurrentFolderScope(const CurrentFolderScope&) = delete;
  CurrentFolderScope& operator=(const CurrentFolderScope&) = delete;

  // False when the folder could not be changed (the test then fails on its own checks).
  [[nodiscard]] bool Changed() const { return changed_; }

 private:
  std::filesystem::path previous_;
  bool changed_ = false;
};

}  // namespace halyard::test
