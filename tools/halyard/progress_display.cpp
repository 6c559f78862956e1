#include <cstdio>

#include "command.h"
#include "console.h"
#include "progress.h"

#ifdef _WIN32
#include <io.h>
#define HALYARD_ISATTY _isatty
#define HALYARD_FILENO _fileno
#else
#include <unistd.h>
#define HALYARD_ISATTY isatty
#define HALYARD_FILENO fileno
#endif

namespace halyard::tool {
namespace {

constexpr int kBarWidth = 30;

}  // namespace

ProgressDisplay::ProgressDisplay(std::string label)
    : label_(std::move(label)), terminal_(HALYARD_ISATTY(HALYARD_FILENO(stderr)) != 0) {}

ProgressDisplay::~ProgressDisplay() {
  Finish();
}

void ProgressDisplay::Show(std::int64_t percent) {
  if (finished_ || percent == last_ || Quiet()) return;
  last_ = percent;
  const std::int64_t shown = percent < 0 ? 0 : (percent > 100 ? 100 : percent);
  if (terminal_) {
    const auto filled = static_cast<int>(shown * kBarWidth / 100);
    std::fprintf(stderr, "\r  %-20s [%.*s%*s] %3d%%", label_.c_str(), filled,
                 "##############################", kBarWidth - filled, "", static_cast<int>(shown));
  } else {
    if (!started_) std::fprintf(stderr, "  %s:", label_.c_str());
    std::fprintf(stderr, " %d%%", static_cast<int>(shown));
  }
  started_ = true;
  std::fflush(stderr);
}

void ProgressDisplay::Finish() {
  if (finished_) return;
  finished_ = true;
  if (started_) std::fprintf(stderr, "\n");
  std::fflush(stderr);
}

std::intptr_t ProgressWindow::Receive(std::uint32_t message, std::uintptr_t wParam,
                                      std::intptr_t lParam) {
  if (message != message_) return 0;
  if (wParam == 0) {
    display_.Show(lParam);
  } else {
    display_.Finish();
  }
  return InterruptScope::Interrupted() ? QO_CANCEL_COPY : 0;
}

}  // namespace halyard::tool
