// The small real media files in tests/data, read as the suite's own input (not through the
// library's platform).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace halyard::test {

// Path of tests/data/<name> as this process opens it (under Wine through the drive that maps
// the Unix root).
std::string TestDataPath(std::string_view name);
// The bytes of tests/data/<name>; empty when it cannot be read.
std::vector<std::byte> DataFile(std::string_view name);

}  // namespace halyard::test
