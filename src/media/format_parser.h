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

  // Opens `path` for reading and inspects it (Begin, then Complete); the file is open only
  // during the call. When the file does not open the status becomes StatusOpenFailed and nothing
  // is logged. Returns Begin's result.
  [[nodiscard]] std::int32_t Parse(const char16_t* path) final;
  // Hands the record out only with StatusOk after Complete; a failed scan may have filled part
  // of it.
  [[nodiscard]] std::int32_t GetInfo(MediaInfo* record) final;
  [[nodiscard]] std::int32_t GetStatus() const { return status_; }

  // The inspection in two steps, over a file the caller opened through this object, for a caller
  // that reads other parts of the file in between. Begin reads what decides whether the file
  // inspects: 1, or 0 after setting the status and logging the format's error line. Complete,
  // after a Begin of 1, reads the rest of the record from wherever the position was left; it
  // cannot fail.
  [[nodiscard]] std::int32_t Begin();
  void Complete();

 protected:
  // The format's reading of the open file up to its verdict, from position 0: 1 on success; 0 on
  // failure, after setting the status and logging the format's error line.
  virtual std::int32_t Start() = 0;
  // What the record needs beyond Start; the position is anywhere.
  virtual void Finish() {}

  MediaInfo info_{};
  std::int32_t status_ = StatusNotParsed;

 private:
  bool complete_ = false;
};

}  // namespace halyard::media
