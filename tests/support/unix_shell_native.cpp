#include <unistd.h>
#include <cstdio>
#include <string>

#include "support/unix_shell.h"

namespace halyard::test {

ShellResult RunShell(const std::string& command) {
  ShellResult result;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char chunk[4096];
  std::size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) result.output.append(chunk, got);
  result.succeeded = ::pclose(pipe) == 0;
  return result;
}

ScratchPath NewScratchPath(const std::string& prefix) {
  static int counter = 0;
  const std::string path =
      "/tmp/" + prefix + "-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
  return {path, path};
}

}  // namespace halyard::test
