// File: the owner of one open file of the current platform, closed on destruction.
//
// Every part of the library that opens a file holds it in a local File, so that it is closed on
// every way out of the scope.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/platform.h"

namespace halyard {

class File {
 public:
  File() = default;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  virtual ~File();

  // 0 (the default) makes the next Open open for reading: read access, existing file only,
  // sequential-scan hint. Any other value opens for writing: write access, always created (an
  // existing file is truncated). Either way the file is shared for reading only.
  void SetWriteMode(int writeMode) { writeMode_ = writeMode; }

  // Closes the current file, if any, then opens `path`. True when a file is held afterwards; a
  // failed open leaves no handle.
  [[nodiscard]] bool Open(const char16_t* path);
  void Close();
  [[nodiscard]] bool IsOpen() const { return handle_ != nullptr; }

  // Reads up to `count` bytes with one request; returns the bytes delivered (0 with no file or on
  // a failed read).
  [[nodiscard]] std::uint32_t Read(void* buffer, std::uint32_t count);
  // Writes all `count` bytes, repeating short writes. False with no file, on a failed write, or
  // when a write makes no progress.
  [[nodiscard]] bool Write(const void* buffer, std::uint32_t count);
  // Pushes written data down to the device. False with no file or when the flush fails.
  [[nodiscard]] bool Flush();
  // The low 32 bits of the file size; 0xFFFFFFFF when it cannot be obtained or no file is open.
  [[nodiscard]] std::uint32_t Size();
  // The whole size; none when it cannot be obtained or no file is open.
  [[nodiscard]] std::optional<std::uint64_t> FullSize();

 protected:
  platform::FileHandle handle() const { return handle_; }

 private:
  platform::FileHandle handle_ = nullptr;
  int writeMode_ = 0;
};

}  // namespace halyard
