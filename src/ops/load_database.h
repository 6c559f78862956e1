// Reading the device database whole into memory.
#pragma once

#include "itdb/buffer.h"

namespace halyard::ops {

// Reads the file at `path` into a new buffer (the image) with one read of its whole size. The
// image is empty when the file does not open, is empty, cannot be sized, or memory for it cannot
// be had; otherwise it holds the bytes the read delivered. Nothing of the content is checked and
// nothing is logged; the file is closed before this returns.
[[nodiscard]] itdb::Buffer LoadDatabase(const char16_t* path);

// Logs the line of a load that delivered nothing, as the generation query and the add operation
// both report it: "Write to iPod error: read DB file failed: <path>".
void LogDatabaseNotRead(const char16_t* databasePath);

}  // namespace halyard::ops
