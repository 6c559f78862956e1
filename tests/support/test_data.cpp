#include "support/test_data.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace halyard::test {
namespace {

std::string AsOpened(std::string path) {
#ifdef _WIN32
  if (!path.empty() && path[0] == '/') path = "Z:" + path;  // Wine's drive for the Unix root
#endif
  return path;
}

}  // namespace

std::string TestDataPath(std::string_view name) {
  std::string path = AsOpened(HALYARD_TEST_DATA);
  path += '/';
  path += name;
  return path;
}

std::string RealWorldPath(std::string_view relative) {
  std::error_code error;
  const std::string root = AsOpened(HALYARD_REALWORLD);
  if (!std::filesystem::is_directory(root, error)) return {};
  std::string path = root;
  if (!relative.empty()) {
    path += '/';
    path += relative;
  }
  return path;
}

std::vector<std::string> RealWorldFiles(std::string_view folder) {
  std::vector<std::string> files;
  const std::string root = RealWorldPath(folder);
  std::error_code error;
  if (root.empty() || !std::filesystem::is_directory(root, error)) return files;
  for (auto it = std::filesystem::recursive_directory_iterator(root, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    if (it->is_regular_file(error)) files.push_back(it->path().generic_string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::byte> DataFile(std::string_view name) {
  return FileBytes(TestDataPath(name));
}

std::vector<std::byte> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> chars((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
  std::vector<std::byte> bytes;
  bytes.reserve(chars.size());
  for (const char c : chars) bytes.push_back(static_cast<std::byte>(c));
  return bytes;
}

}  // namespace halyard::test
