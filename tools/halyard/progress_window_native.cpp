// The progress window on Linux: a window handle of the emulated Windows, which the library's
// SendMessage delivers to.
#include "platform/emulated/emulated_platform.h"
#include "progress.h"

namespace halyard::tool {

struct ProgressWindow::Impl {
  int tag = 0;  // its address is the handle: unique while the window lives
};

ProgressWindow::ProgressWindow(std::uint32_t message, ProgressDisplay& display)
    : impl_(new Impl), message_(message), display_(display) {
  platform::EmulatedPlatform::Instance().RegisterWindow(
      Handle(), [this](std::uint32_t received, std::uintptr_t wParam, std::intptr_t lParam) {
        Receive(received, wParam, lParam);
        return std::intptr_t{0};
      });
}

ProgressWindow::~ProgressWindow() {
  platform::EmulatedPlatform::Instance().RegisterWindow(Handle(), nullptr);
  delete impl_;
}

QoWindow ProgressWindow::Handle() const {
  return &impl_->tag;
}

}  // namespace halyard::tool
