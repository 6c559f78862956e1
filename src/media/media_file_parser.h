// MediaFileParser: picks the format parser by the file's extension and keeps its record.
#pragma once

#include <cstdint>
#include <memory>

#include "Qo_Halyard.h"
#include "media/file_parser.h"

namespace halyard::media {

class MediaFileParser final : public FileParser {
 public:
  MediaFileParser() = default;

  // "MP3 " goes to an Mp3Parser, "MP4 ", "M4A " and "M4V " to an Mp4Parser; any other extension
  // fails silently, a path without one fails with "DecMgr::Unknown file name[%s].". 1 when the
  // format parser parsed the file and handed its record out. Every record, also a failed one,
  // then carries the extension's code as fileType. The format parser stays owned until the next
  // Parse or the end of the dispatcher.
  [[nodiscard]] std::int32_t Parse(const char16_t* path) override;
  // Copies the record (all zero before a successful Parse) and returns 1.
  [[nodiscard]] std::int32_t GetInfo(MediaInfo* record) override;

 private:
  std::unique_ptr<FileParser> parser_;
  MediaInfo info_{};
};

}  // namespace halyard::media
