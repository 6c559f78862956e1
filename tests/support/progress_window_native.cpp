// The progress window on Linux: a window handle of the emulated platform.
#include "platform/emulated/emulated_platform.h"
#include "support/progress_window.h"

namespace halyard::test {

struct ProgressWindow::Impl {
  int tag = 0;  // its address is the handle: unique while the window lives
};

ProgressWindow::ProgressWindow() : impl_(new Impl) {
  platform::EmulatedPlatform::Instance().RegisterWindow(
      Handle(), [this](std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
        return Receive({message, wParam, lParam});
      });
}

ProgressWindow::~ProgressWindow() {
  platform::EmulatedPlatform::Instance().RegisterWindow(Handle(), nullptr);
  delete impl_;
}

platform::WindowHandle ProgressWindow::Handle() const {
  return &impl_->tag;
}

}  // namespace halyard::test
