// Copying a file block by block while a host window follows the progress.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace halyard::transfer {

// Message numbers: the add operation's copies and KvCopyFile's.
inline constexpr std::uint32_t kAddProgressMessage = 4026;
inline constexpr std::uint32_t kCopyProgressMessage = 4027;

// What a window answers to a progress message to stop a copy that heeds it.
inline constexpr std::intptr_t kCancelCopy = 0x43414E43;

// Bytes read and written per step; one progress message follows each block.
inline constexpr std::uint32_t kCopyBlockBytes = 2 * 1024 * 1024;

// Copies `sourcePath` to `destinationPath` (created anew, an existing file replaced) in blocks
// of kCopyBlockBytes. After each block `messageId` goes to `progressWindow` with wParam 0 and
// lParam the percentage copied; after the last block, once both files are closed, with wParam
// 100 and lParam 0. Messages are sent synchronously, so a window that is slow to answer slows
// the copy; a null window receives nothing.
// False when the source or the destination does not open (no message then), or the source's
// size cannot be taken, a read fails or a write does not complete (no final message; the
// destination keeps what was written). Nothing is logged.
// With `cancelled` given, a window that answers any of the messages with kCancelCopy stops the
// copy there: false, and `*cancelled` set (the destination keeps what was written). Without it,
// the answers are ignored.
[[nodiscard]] bool CopyWithProgress(const char16_t* sourcePath, const char16_t* destinationPath,
                                    platform::WindowHandle progressWindow, std::uint32_t messageId,
                                    bool* cancelled = nullptr);

// copied × 100 ÷ size, truncated, exact for any 64-bit counts; a copy that has outgrown the
// size it started with, or had none, is at 100.
[[nodiscard]] std::uint32_t ProgressPercent(std::uint64_t copied, std::uint64_t size);

}  // namespace halyard::transfer
