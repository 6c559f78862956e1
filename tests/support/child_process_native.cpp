/*
 * Starts the test program again on Linux and reports how it ended. The child is spawned from
 * /proc/self/exe with the environment as it is at that moment, so SetEnvironment must be called
 * before Start to reach it. Wait collects the exit status, and the destructor does so if nobody
 * has waited yet.
 */
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "support/child_process.h"

extern char** environ;

namespace halyard::test {
namespace {

class NativeChild final : public ChildProcess {
 public:
  explicit NativeChild(pid_t pid) : pid_(pid) {}
  ~NativeChild() override {
    if (pid_ > 0) Wait();
  }
  bool Wait() override {
    int status = 0;
    const bool waited = ::waitpid(pid_, &status, 0) == pid_;
    // The process id is used up once the child is collected; -1 keeps the destructor from waiting
    // again.
    pid_ = -1;
    return waited && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

 private:
  pid_t pid_;
};

}  // namespace

std::unique_ptr<ChildProcess> ChildProcess::Start(const std::string& filter) {
  std::string program = "/proc/self/exe";
  std::string filterArgument = "--gtest_filter=" + filter;
  std::string disabled = "--gtest_also_run_disabled_tests";
  std::vector<char*> argv{program.data(), filterArgument.data(), disabled.data(), nullptr};
  pid_t pid = 0;
  if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
    return nullptr;
  }
  return std::make_unique<NativeChild>(pid);
}

void SetEnvironment(const std::string& name, const std::string& value) {
  ::setenv(name.c_str(), value.c_str(), 1);
}

std::string GetEnvironment(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value == nullptr ? std::string() : std::string(value);
}

}  // namespace halyard::test
