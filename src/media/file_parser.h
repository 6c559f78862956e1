// FileParser: what the dispatcher and the format parsers have in common.
#pragma once

#include <cstdint>

#include "Qo_Halyard.h"

namespace halyard::media {

// The parse status of a format parser.
enum ParseStatus : std::int32_t {
  StatusOk = 0,           // parsed; the record is complete
  StatusFormatError = 1,  // the file's structure is not one the parser accepts
  StatusOpenFailed = 2,   // the file did not open
  StatusReadError = 3,    // empty, no size, or its first bytes unreadable
  StatusNotParsed = 4,    // no parse has run yet
};

class FileParser {
 public:
  FileParser() = default;
  FileParser(const FileParser&) = delete;
  FileParser& operator=(const FileParser&) = delete;
  virtual ~FileParser() = default;

  // Inspects the file at `path` (zero-terminated UTF-16): 1 on success, 0 on failure.
  [[nodiscard]] virtual std::int32_t Parse(const char16_t* path) = 0;
  // Copies the record to `record` (96 bytes, owned by the caller) and returns 1, or returns 0
  // and leaves `record` alone when there is no complete record to hand out.
  [[nodiscard]] virtual std::int32_t GetInfo(MediaInfo* record) = 0;
};

}  // namespace halyard::media
