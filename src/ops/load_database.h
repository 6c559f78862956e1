// Reading the device database: whole into memory, or mapped for the readers that only look.
#pragma once

#include <cstddef>
#include <span>

#include "itdb/buffer.h"
#include "platform/file.h"

namespace halyard::ops {

// Reads the file at `path` into a new buffer (the image) with one read of its whole size. The
// image is empty when the file does not open, is empty, cannot be sized, or memory for it cannot
// be had; otherwise it holds the bytes the read delivered. Nothing of the content is checked and
// nothing is logged; the file is closed before this returns.
[[nodiscard]] itdb::Buffer LoadDatabase(const char16_t* path);

// The device database for readers that only look at it: the file mapped where the platform maps
// it (nothing copied; held open, and so shared for reading only, while this lives), else read
// into a buffer as LoadDatabase reads it. Empty when neither gives a byte.
class DatabaseImage {
 public:
  explicit DatabaseImage(const char16_t* path) {
    if (!mapped_.Open(path)) loaded_ = LoadDatabase(path);
  }
  [[nodiscard]] std::span<const std::byte> bytes() const {
    return mapped_.bytes().empty() ? loaded_.bytes() : mapped_.bytes();
  }
  [[nodiscard]] bool empty() const { return bytes().empty(); }

 private:
  MappedFile mapped_;
  itdb::Buffer loaded_;
};

// Logs the line of a load that delivered nothing, as the generation query and the add operation
// both report it: "Write to iPod error: read DB file failed: <path>".
void LogDatabaseNotRead(const char16_t* databasePath);

}  // namespace halyard::ops
