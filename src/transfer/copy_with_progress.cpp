#include "transfer/copy_with_progress.h"

#include <algorithm>
#include <memory>
#include <new>

#include "platform/file.h"

namespace halyard::transfer {
namespace {

// The source side of a copy: a File in read mode whose reads tell a failure from the end of
// the file, and whose size is the full 64-bit one.
class SourceFile : public File {
 public:
  [[nodiscard]] bool ReadBlock(void* buffer, std::uint32_t count, std::uint32_t* delivered) {
    *delivered = 0;
    return IsOpen() && platform::Current().ReadFile(handle(), buffer, count, delivered);
  }
  [[nodiscard]] bool FullSize(std::uint64_t* size) {
    return IsOpen() && platform::Current().GetFileSize(handle(), size);
  }
};

// A 128-bit product of a byte count and a small factor, to compare percentages exactly.
struct Wide {
  std::uint64_t high;
  std::uint64_t low;
};

Wide Multiply(std::uint64_t value, std::uint32_t factor) {
  const std::uint64_t lowPart = (value & 0xFFFFFFFFu) * factor;
  const std::uint64_t highPart = (value >> 32) * factor;
  Wide product{highPart >> 32, lowPart + (highPart << 32)};
  if (product.low < lowPart) ++product.high;
  return product;
}

bool NotAbove(const Wide& a, const Wide& b) {
  return a.high < b.high || (a.high == b.high && a.low <= b.low);
}

}  // namespace

std::uint32_t ProgressPercent(std::uint64_t copied, std::uint64_t size) {
  if (size == 0 || copied >= size) return 100;
  // The largest p with p × size <= copied × 100.
  const Wide target = Multiply(copied, 100);
  std::uint32_t low = 0;
  std::uint32_t high = 99;
  while (low < high) {
    const std::uint32_t middle = (low + high + 1) / 2;
    if (NotAbove(Multiply(size, middle), target)) {
      low = middle;
    } else {
      high = middle - 1;
    }
  }
  return low;
}

bool CopyWithProgress(const char16_t* sourcePath, const char16_t* destinationPath,
                      platform::WindowHandle progressWindow, std::uint32_t messageId,
                      bool* cancelled) {
  if (cancelled != nullptr) *cancelled = false;
  auto& os = platform::Current();
  // True when the window asked to stop and this copy heeds it.
  const auto tell = [&](std::uintptr_t wParam, std::intptr_t lParam) {
    const std::intptr_t answer = os.SendMessage(progressWindow, messageId, wParam, lParam);
    if (cancelled == nullptr || answer != kCancelCopy) return false;
    *cancelled = true;
    return true;
  };
  SourceFile source;
  if (!source.Open(sourcePath)) return false;
  File destination;
  destination.SetWriteMode(FileMode::Write);
  if (!destination.Open(destinationPath)) return false;

  std::uint64_t size = 0;
  if (!source.FullSize(&size)) return false;
  // Blocks are 2 MiB; a smaller file needs no more than its own size, which spares a small copy
  // the allocation, and the page faults, of a whole block. The blocks are the same either way.
  const auto blockBytes =
      static_cast<std::uint32_t>(std::clamp<std::uint64_t>(size, 1, kCopyBlockBytes));
  const std::unique_ptr<std::byte[]> buffer(new (std::nothrow) std::byte[blockBytes]);
  if (!buffer) return false;

  std::uint64_t copied = 0;
  for (;;) {
    std::uint32_t delivered = 0;
    if (!source.ReadBlock(buffer.get(), blockBytes, &delivered)) return false;
    if (delivered == 0) break;
    if (!destination.Write(buffer.get(), delivered)) return false;
    copied += delivered;
    if (tell(0, static_cast<std::intptr_t>(ProgressPercent(copied, size)))) return false;
  }
  // The host may open the copy as soon as it hears of the end: both files are closed first.
  source.Close();
  destination.Close();
  return !tell(100, 0);
}

}  // namespace halyard::transfer
