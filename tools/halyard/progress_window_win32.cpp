// The progress window on Windows: a message-only window on the calling thread. The library's
// SendMessageW to a window of the same thread calls its procedure directly, so no message loop
// is needed.
#include <windows.h>

#include "progress.h"

namespace halyard::tool {
namespace {

constexpr wchar_t kClassName[] = L"HalyardProgressWindow";

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* owner = reinterpret_cast<ProgressWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (owner != nullptr && message >= WM_USER) {
    return static_cast<LRESULT>(owner->Receive(message, wParam, lParam));
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

struct ProgressWindow::Impl {
  HWND window = nullptr;
};

ProgressWindow::ProgressWindow(std::uint32_t message, ProgressDisplay& display)
    : impl_(std::make_unique<Impl>()), message_(message), display_(display) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = Procedure;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = kClassName;
  RegisterClassW(&windowClass);  // fails harmlessly when the class is registered already
  impl_->window = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  windowClass.hInstance, nullptr);
  if (impl_->window != nullptr) {
    SetWindowLongPtrW(impl_->window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
}

ProgressWindow::~ProgressWindow() {
  if (impl_->window != nullptr) DestroyWindow(impl_->window);
}

QoWindow ProgressWindow::Handle() const {
  return impl_->window;
}

}  // namespace halyard::tool
