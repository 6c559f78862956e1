// FormatParser: the frame that both format parsers share around their scan of an open file.
#pragma once

#include <cstdint>

#include "Qo_Halyard.h"
#include "media/file_ex.h"
#include "media/file_parser.h"

namespace halyard::media {

class FormatParser : public FileParser, public FileEx {
 public:
  // `readAhead` is the read-ahead buffer size of the file (see FileEx).
  explicit FormatParser(std::uint32_t readAhead) : FileEx(readAhead) {}

  // Opens `path` for reading and runs the scan; the file is open only during the call. When the
  // file does not open the status becomes StatusOpenFailed and nothing is logged. Returns the
  // scan's result, which can be 1 while the status is not StatusOk.
  [[nodiscard]] std::int32_t Parse(const char16_t* path) final;
  // Hands the record out only with StatusOk; a failed scan may have filled part of it.
  [[nodiscard]] std::int32_t GetInfo(MediaInfo* record) final;
  [[nodiscard]] std::int32_t GetStatus() const { return status_; }

 protected:
  // The format's walk over the open file, from position 0: 1 on success; 0 on failure, after
  // setting the status and logging the format's error line.
  virtual std::int32_t Scan() = 0;

  MediaInfo info_{};
  std::int32_t status_ = StatusNotParsed;
};

}  // namespace halyard::media
