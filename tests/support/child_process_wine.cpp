/*
 * Starts the test program again on Windows and reports how it ended. Start looks up the program's
 * own path, quotes it in a command line and hands the new process's handle to a WindowsChild.
 * Wait, called directly or by the destructor, blocks until the child ends and closes that handle.
 * Text is widened one char at a time, so it must be ASCII.
 */
#include <windows.h>

#include <string>

#include "support/child_process.h"

namespace halyard::test {
namespace {

std::wstring Wide(const std::string& ascii) {
  return std::wstring(ascii.begin(), ascii.end());
}

class WindowsChild final : public ChildProcess {
 public:
  explicit WindowsChild(HANDLE process) : process_(process) {}
  ~WindowsChild() override {
    if (process_ != nullptr) Wait();
  }
  bool Wait() override {
    DWORD code = 1;
    const bool waited = WaitForSingleObject(process_, INFINITE) == WAIT_OBJECT_0 &&
                        GetExitCodeProcess(process_, &code) != FALSE;
    CloseHandle(process_);
    process_ = nullptr;
    return waited && code == 0;
  }

 private:
  HANDLE process_;
};

}  // namespace

std::unique_ptr<ChildProcess> ChildProcess::Start(const std::string& filter) {
  wchar_t program[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(nullptr, program, MAX_PATH);
  // A result of MAX_PATH means the path was cut off.
  if (length == 0 || length >= MAX_PATH) return nullptr;
  std::wstring line = L"\"" + std::wstring(program) +
                      L"\" --gtest_also_run_disabled_tests --gtest_filter=" + Wide(filter);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(program, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    return nullptr;
  }
  CloseHandle(process.hThread);
  return std::make_unique<WindowsChild>(process.hProcess);
}

void SetEnvironment(const std::string& name, const std::string& value) {
  SetEnvironmentVariableW(Wide(name).c_str(), Wide(value).c_str());
}

std::string GetEnvironment(const std::string& name) {
  wchar_t value[1024] = {};
  const DWORD length = GetEnvironmentVariableW(Wide(name).c_str(), value, 1024);
  // When the value does not fit, the call returns the size it needs, so such a value gives an
  // empty string too.
  if (length == 0 || length >= 1024) return std::string();
  std::string ascii;
  for (DWORD i = 0; i < length; ++i) ascii += static_cast<char>(value[i]);
  return ascii;
}

}  // namespace halyard::test
