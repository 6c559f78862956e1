// File: the owner of one open file of the current platform, closed on destruction.
//
// Every part of the library that opens a file holds it in a local File, so that it is closed on
// every way out of the scope.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/platform.h"

namespace halyard {

// How the next Open opens a file. Read (the default): read access, existing file only,
// sequential-scan hint. Write: write access, always created (an existing file is truncated).
// Append: write access, an existing file kept whole and written at its end, else created.
// Every way the file is shared for reading only.
enum class FileMode : std::uint8_t { Read, Write, Append };

class File {
 public:
  File() = default;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  virtual ~File();

  void SetWriteMode(FileMode mode) { mode_ = mode; }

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
  FileMode mode_ = FileMode::Read;
};

// A file open for reading with its bytes mapped read-only, for readers that only look at them:
// nothing is copied. Unmapped and closed on destruction.
class MappedFile : private File {
 public:
  MappedFile() = default;
  ~MappedFile() override;

  // Opens `path` and maps it; false, holding nothing, when it does not open, is empty, is 4 GiB
  // or more, or the platform cannot map it (the caller then reads it as a file).
  [[nodiscard]] bool Open(const char16_t* path);
  [[nodiscard]] std::span<const std::byte> bytes() const {
    return {view_.data, static_cast<std::size_t>(view_.size)};
  }

 private:
  void Release();

  platform::FileView view_{};
};

// The low 32 bits of the size of the file at `path`, taken through one open for reading; none
// when it does not open or its size cannot be taken (File::Size's 0xFFFFFFFF).
[[nodiscard]] std::optional<std::uint32_t> FileSize(const char16_t* path);

}  // namespace halyard
