// A host window for the progress messages of a copy: it records every message it receives, in
// order, and can run a check of the test's own as each one arrives. Natively it is a window of
// the emulated platform; under Wine a real message-only window on the test's thread, so that
// the messages travel through SendMessageW.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/platform.h"

namespace halyard::test {

struct ProgressMessage {
  std::uint32_t message;
  std::uintptr_t wParam;
  std::intptr_t lParam;

  bool operator==(const ProgressMessage&) const = default;
};

class ProgressWindow {
 public:
  ProgressWindow();
  ~ProgressWindow();
  ProgressWindow(const ProgressWindow&) = delete;
  ProgressWindow& operator=(const ProgressWindow&) = delete;

  // The handle to pass as the progress window.
  [[nodiscard]] platform::WindowHandle Handle() const;
  // What the window received so far.
  [[nodiscard]] const std::vector<ProgressMessage>& Messages() const { return received_; }
  // Runs `check` for each message as it arrives, after it has been recorded.
  void OnMessage(std::function<void(const ProgressMessage&)> check) { check_ = std::move(check); }
  // What the window answers to each message (0 until this is given).
  void AnswerWith(std::function<std::intptr_t(const ProgressMessage&)> answer) {
    answer_ = std::move(answer);
  }

  // Called by the window's procedure; its answer.
  std::intptr_t Receive(const ProgressMessage& message) {
    received_.push_back(message);
    if (check_) check_(message);
    return answer_ ? answer_(message) : 0;
  }

 private:
  struct Impl;
  Impl* impl_;
  std::vector<ProgressMessage> received_;
  std::function<void(const ProgressMessage&)> check_;
  std::function<std::intptr_t(const ProgressMessage&)> answer_;
};

}  // namespace halyard::test
