// Another run of the test program itself, for tests of what two processes do at once: it runs
// the tests a filter names, with the environment of this process at the moment it starts.
#pragma once

#include <memory>
#include <string>

namespace halyard::test {

class ChildProcess {
 public:
  // Starts this program again running the tests `filter` names, disabled ones too; null when it
  // cannot be started.
  static std::unique_ptr<ChildProcess> Start(const std::string& filter);
  virtual ~ChildProcess() = default;
  // Waits for it to end; true when it exited with 0.
  virtual bool Wait() = 0;
};

// Sets a variable of this process's environment, which children started later inherit.
void SetEnvironment(const std::string& name, const std::string& value);
// A variable of this process's environment; empty when it is not set.
std::string GetEnvironment(const std::string& name);

}  // namespace halyard::test
