// Progress of a copy as the user sees it, fed by the progress messages an export sends to a
// window of the host.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Qo_Halyard.h"

namespace halyard::tool {

// On standard error (nothing with --quiet). On a terminal, a bar redrawn in place ("  AAAA.mp3
// [########            ]  40%"); otherwise, so that logs and pipes stay readable, one line of the
// percentages as they arrive
// ("  AAAA.mp3: 40% 80% 100%"). A repeated percentage is shown once.
class ProgressDisplay {
 public:
  explicit ProgressDisplay(std::string label);
  ~ProgressDisplay();
  ProgressDisplay(const ProgressDisplay&) = delete;
  ProgressDisplay& operator=(const ProgressDisplay&) = delete;

  void Show(std::int64_t percent);
  // Ends the line; called by the destructor if not before.
  void Finish();

 private:
  std::string label_;
  bool terminal_;
  bool started_ = false;
  bool finished_ = false;
  std::int64_t last_ = -1;
};

// A window handle to pass as an export's progress window. Each `message` it receives goes to
// `display`: wParam 0 carries the percentage in lParam, wParam 100 marks the end.
class ProgressWindow {
 public:
  ProgressWindow(std::uint32_t message, ProgressDisplay& display);
  ~ProgressWindow();
  ProgressWindow(const ProgressWindow&) = delete;
  ProgressWindow& operator=(const ProgressWindow&) = delete;

  // Null when no window could be made: the export then runs without progress messages.
  [[nodiscard]] QoWindow Handle() const;

  // Called for every message the window receives; the window's answer: QO_CANCEL_COPY once
  // Ctrl-C was pressed in an InterruptScope, so that a copy that heeds it stops.
  std::intptr_t Receive(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::uint32_t message_;
  ProgressDisplay& display_;
};

}  // namespace halyard::tool
