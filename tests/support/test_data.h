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

// The bytes of the file at `path` (as TestDataPath or RealWorldPath give it); empty when it
// cannot be read.
std::vector<std::byte> FileBytes(const std::string& path);

// Path of <realworld>/<relative> (media and databases from real devices and other projects'
// test suites, kept outside the checkout) as this process opens it; empty when the folder is
// absent, in which case the caller skips (GTEST_SKIP).
std::string RealWorldPath(std::string_view relative);
// Every regular file under <realworld>/<folder>, sorted, as RealWorldPath gives them; empty
// when the folder is absent.
std::vector<std::string> RealWorldFiles(std::string_view folder);

}  // namespace halyard::test
