// Whole processes for the benchmarks that compare what a user sees: the sample host against a
// standard tool, each started, run to its end and reaped, with its output thrown away.
//
// A process's figure is the processor time the kernel accounted to it (user plus system, from
// wait4), beside the wall time from start to reap. On a machine that other work shares, the
// processor time moves much less than the wall time, so the ratios are taken from it.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace halyard::bench {

struct ProcessCost {
  double cpuSeconds = 0.0;
  double wallSeconds = 0.0;
  bool ok = false;  // started, and ended with status 0

  ProcessCost& operator+=(const ProcessCost& other) {
    cpuSeconds += other.cpuSeconds;
    wallSeconds += other.wallSeconds;
    ok = ok && other.ok;
    return *this;
  }
};

// Names `folder` as the drive E: of the emulated Windows of the processes started while it
// lives (the library reads HALYARD_EMULATED_DRIVES at its first call).
class DeviceEnvironment {
 public:
  explicit DeviceEnvironment(const std::string& folder) {
    ::setenv("HALYARD_EMULATED_DRIVES", ("E=removable:" + folder).c_str(), 1);
  }
  ~DeviceEnvironment() { ::unsetenv("HALYARD_EMULATED_DRIVES"); }
  DeviceEnvironment(const DeviceEnvironment&) = delete;
  DeviceEnvironment& operator=(const DeviceEnvironment&) = delete;
};

// Runs `argv` (argv[0] found on PATH) with standard output and error on /dev/null.
inline ProcessCost RunProcess(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child < 0) return {};
  if (child == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) {
      ::dup2(null, 1);
      ::dup2(null, 2);
    }
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (::wait4(child, &status, 0, &usage) != child) return {};
  const auto end = std::chrono::steady_clock::now();
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
  };
  ProcessCost cost;
  cost.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  cost.wallSeconds = std::chrono::duration<double>(end - start).count();
  cost.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return cost;
}

}  // namespace halyard::bench
