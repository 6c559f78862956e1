// The progress window on Windows: a real message-only window (parent HWND_MESSAGE) on the test's
// thread, so the library's SendMessageW calls go through the window manager to its procedure.
// Only application messages (WM_USER and up) are recorded; the system's own messages to the
// window (creation, destruction) go to the default procedure.
#include <windows.h>

#include <gtest/gtest.h>

#include "support/progress_window.h"

namespace halyard::test {
namespace {

constexpr const wchar_t* kClassName = L"HalyardTestProgressWindow";

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* owner = reinterpret_cast<ProgressWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (owner != nullptr && message >= WM_USER) {
    return static_cast<LRESULT>(owner->Receive({message, wParam, lParam}));
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void RegisterOnce() {
  static const bool registered = [] {
    WNDCLASSW type{};
    type.lpfnWndProc = &Procedure;
    type.hInstance = GetModuleHandleW(nullptr);
    type.lpszClassName = kClassName;
    return RegisterClassW(&type) != 0;
  }();
  EXPECT_TRUE(registered) << "cannot register the progress window class";
}

}  // namespace

struct ProgressWindow::Impl {
  HWND window = nullptr;
};

ProgressWindow::ProgressWindow() : impl_(new Impl) {
  RegisterOnce();
  impl_->window = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleW(nullptr), this);
  EXPECT_NE(impl_->window, nullptr) << "cannot create a message-only window: " << GetLastError();
}

ProgressWindow::~ProgressWindow() {
  if (impl_->window != nullptr) DestroyWindow(impl_->window);
  delete impl_;
}

platform::WindowHandle ProgressWindow::Handle() const {
  return impl_->window;
}

}  // namespace halyard::test
