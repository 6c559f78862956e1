// Under Wine: /bin/sh started through CreateProcessW. Wine hands a Unix program neither a
// Windows pipe nor its exit code, so the shell writes the command's output and status to files
// in /tmp and renames them into place when done; the test waits for the status file. Its
// standard error goes to a file as well, copied to the test's own afterwards: a Unix program
// writing to the standard error it shares with the Windows test has ended the test's own output
// there, the rest of the suite running unseen.
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <thread>

#include "support/unix_shell.h"

namespace halyard::test {
namespace {

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

ShellResult RunShell(const std::string& command) {
  ShellResult result;
  const ScratchPath out = NewScratchPath("halyard-sh-out");
  const ScratchPath status = NewScratchPath("halyard-sh-status");
  const ScratchPath errors = NewScratchPath("halyard-sh-err");
  const std::string script = "(" + command + ") 2>" + errors.shell + " >" + out.shell +
                             ".part; echo $? >" + status.shell + ".part; mv -f " + out.shell +
                             ".part " + out.shell + "; mv -f " + status.shell + ".part " +
                             status.shell;
  std::wstring line = L"Z:\\bin\\sh -c \"";
  for (const char c : script) line += static_cast<wchar_t>(static_cast<unsigned char>(c));
  line += L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    return result;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  // A command that never finishes is a broken peer; give up after five minutes.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
  std::error_code error;
  while (!std::filesystem::exists(status.open, error)) {
    if (std::chrono::steady_clock::now() > deadline) return result;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  result.output = ReadWhole(out.open);
  result.succeeded = ReadWhole(status.open) == "0\n";
  std::cerr << ReadWhole(errors.open) << std::flush;
  std::filesystem::remove(errors.open, error);
  std::filesystem::remove(out.open, error);
  std::filesystem::remove(status.open, error);
  return result;
}

ScratchPath NewScratchPath(const std::string& prefix) {
  // Wine numbers processes per wineserver, and every build folder has a prefix and a wineserver
  // of its own, so the process id alone lets two suites running at once share a scratch file; a
  // random part drawn once per process keeps them apart.
  static const std::string process = [] {
    std::random_device source;
    return std::to_string(GetCurrentProcessId()) + "-" + std::to_string(source()) +
           std::to_string(source());
  }();
  static int counter = 0;
  const std::string name = prefix + "-w" + process + "-" + std::to_string(++counter);
  return {"Z:\\tmp\\" + name, "/tmp/" + name};
}

}  // namespace halyard::test
