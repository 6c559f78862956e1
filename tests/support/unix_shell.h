// Runs a command of the machine's own shell from a test, natively and under Wine alike: the
// peers the tests compare with (libgpod's tools) are Unix programs, and Wine starts a Unix
// program that a Windows program starts. Files handed to such a command live in the machine's
// /tmp, which a Windows test process reaches through Wine's drive Z:.
#pragma once

#include <string>

namespace halyard::test {

struct ShellResult {
  bool succeeded = false;  // ran and exited with 0
  std::string output;      // standard output; standard error goes to the test's own
};

// Runs `command` with /bin/sh -c. The command may quote with single quotes only.
ShellResult RunShell(const std::string& command);

// A fresh file name in /tmp (nothing is created): `open` as this process opens it, `shell` as a
// shell command names it.
struct ScratchPath {
  std::string open;
  std::string shell;
};
ScratchPath NewScratchPath(const std::string& prefix);

}  // namespace halyard::test
