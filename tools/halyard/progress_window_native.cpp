// The progress window on Linux: a window handle of the emulated Windows. The library's
// SendMessage hands messages for a window that it does not know to the program's own window
// procedure, QoEmulatedWindowProcedure, which passes them to the window they were sent to.
#include <cstdint>
#include <map>
#include <mutex>

#include "progress.h"

namespace halyard::tool {
namespace {

std::mutex windowsMutex;
std::map<const void*, ProgressWindow*>& Windows() {
  static std::map<const void*, ProgressWindow*> windows;
  return windows;
}

}  // namespace

struct ProgressWindow::Impl {
  int tag = 0;  // its address is the handle: unique while the window lives
};

ProgressWindow::ProgressWindow(std::uint32_t message, ProgressDisplay& display)
    : impl_(std::make_unique<Impl>()), message_(message), display_(display) {
  const std::lock_guard lock(windowsMutex);
  Windows()[Handle()] = this;
}

ProgressWindow::~ProgressWindow() {
  {
    const std::lock_guard lock(windowsMutex);
    Windows().erase(Handle());
  }
}

QoWindow ProgressWindow::Handle() const {
  return &impl_->tag;
}

}  // namespace halyard::tool

extern "C" __attribute__((visibility("default"))) std::intptr_t QoEmulatedWindowProcedure(
    void* window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  halyard::tool::ProgressWindow* owner = nullptr;
  {
    const std::lock_guard lock(halyard::tool::windowsMutex);
    const auto it = halyard::tool::Windows().find(window);
    if (it != halyard::tool::Windows().end()) owner = it->second;
  }
  return owner != nullptr ? owner->Receive(message, wParam, lParam) : 0;
}
