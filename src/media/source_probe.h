// A media file on the computer read through one open handle: its size, the inspection's record,
// its tags and the picture they carry, each read only when asked for, so that a caller needing
// several of them opens the file once and walks its frames at most once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "Qo_Halyard.h"
#include "media/embedded_picture.h"
#include "media/file_ex.h"
#include "media/format_parser.h"

namespace halyard::media {

class SourceProbe {
 public:
  SourceProbe() = default;
  SourceProbe(const SourceProbe&) = delete;
  SourceProbe& operator=(const SourceProbe&) = delete;

  // Opens `path` (zero-terminated UTF-16) for reading, through the format parser its extension
  // names: "MP3 " the MP3 one; "MP4 ", "M4A ", "M4V " and "M4B " (an audiobook, which
  // KvGetFileInfo itself does not take) the MP4 one; any other extension, or none, no parser.
  // False when the file does not open. `path` must outlive the probe (its log lines name it).
  [[nodiscard]] bool Open(const char16_t* path);

  // The open file's size; none when it cannot be taken.
  [[nodiscard]] std::optional<std::uint64_t> Size() { return File().FullSize(); }
  // True for an .m4b file.
  [[nodiscard]] bool Audiobook() const;

  // The record as KvGetFileInfo gives it, an audiobook's as the MP4 file's; none when the file
  // does not inspect. Logs as KvGetFileInfo does: a parse error, or the dispatcher's line for a
  // path without an extension.
  [[nodiscard]] std::optional<MediaInfo> Info();

  // The tags as KvGetFileTags reads them: true with every field of `tags` but structSize filled
  // (what the file does not carry is empty or 0); false with `tags` untouched when the file does
  // not inspect or its path has no extension. A damaged tag gives what could be read of it. An
  // MP3's frames are walked only where its tags need them (no Xing, Info or VBRI frame gives
  // the count), the inspection's own walk only where neither gives a playing time.
  [[nodiscard]] bool ReadTags(MediaTags& tags);

  // The picture of the file's tags (ID3v2 APIC, the first covr item), bounded by `limit` as
  // EmbeddedPicture is; none without one, or for a file of no known format.
  [[nodiscard]] std::optional<EmbeddedPicture> ReadPicture(std::size_t limit);

 private:
  FileEx& File() { return parser_ != nullptr ? *parser_ : plain_; }
  // Whether the file inspects: the parser's first step, taken once.
  bool Accepted();

  const char16_t* path_ = nullptr;
  std::optional<std::uint32_t> code_;
  std::unique_ptr<FormatParser> parser_;
  FileEx plain_;  // the file, when no parser reads it
  std::optional<bool> accepted_;
};

}  // namespace halyard::media
