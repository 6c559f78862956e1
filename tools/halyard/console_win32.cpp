#include <windows.h>

#include <atomic>

#include "console.h"

namespace halyard::tool {
namespace {

std::atomic<bool> interrupted{false};

// Runs on a thread of its own that the console starts; TRUE keeps the program running.
BOOL WINAPI NoteInterrupt(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  interrupted.store(true);
  return TRUE;
}

}  // namespace

void UseUtf8Console() {
  SetConsoleOutputCP(CP_UTF8);
}

InterruptScope::InterruptScope() {
  interrupted.store(false);
  SetConsoleCtrlHandler(NoteInterrupt, TRUE);
}

InterruptScope::~InterruptScope() {
  SetConsoleCtrlHandler(NoteInterrupt, FALSE);
}

bool InterruptScope::Interrupted() {
  return interrupted.load();
}

}  // namespace halyard::tool
