#include "support/test_data.h"

#include <fstream>
#include <iterator>

namespace halyard::test {

std::string TestDataPath(std::string_view name) {
  std::string path = HALYARD_TEST_DATA;
#ifdef _WIN32
  if (!path.empty() && path[0] == '/') path = "Z:" + path;  // Wine's drive for the Unix root
#endif
  path += '/';
  path += name;
  return path;
}

std::vector<std::byte> DataFile(std::string_view name) {
  std::ifstream in(TestDataPath(name), std::ios::binary);
  const std::vector<char> chars((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
  std::vector<std::byte> bytes;
  bytes.reserve(chars.size());
  for (const char c : chars) bytes.push_back(static_cast<std::byte>(c));
  return bytes;
}

}  // namespace halyard::test
