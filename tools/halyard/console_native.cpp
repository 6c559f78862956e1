#include <signal.h>

#include <atomic>

#include "console.h"

namespace halyard::tool {
namespace {

std::atomic<bool> interrupted{false};
struct sigaction previous {};

extern "C" void NoteInterrupt(int) {
  interrupted.store(true);
}

}  // namespace

void UseUtf8Console() {}

InterruptScope::InterruptScope() {
  interrupted.store(false);
  struct sigaction action {};
  action.sa_handler = NoteInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, &previous);
}

InterruptScope::~InterruptScope() {
  sigaction(SIGINT, &previous, nullptr);
}

bool InterruptScope::Interrupted() {
  return interrupted.load();
}

}  // namespace halyard::tool
