// Mp3Parser: an MPEG audio file's properties from a walk over its frame headers.
//
// The walk skips one leading ID3v2 tag and any zero bytes, then goes from frame to frame by the
// length each header gives, reading nothing but the headers. Playing time is the sum of frame
// bytes over frame bit rates; the bit rate counts as variable once one frame differs from the
// one before. Whatever is not a frame header ends the walk without error (an ID3v1 tag, junk,
// the end of the file).
//
// When no usable header stands right after the tag and the zeros (junk, padding, a second tag,
// as files that play well often have), the walk starts instead at the first position within
// 64 KiB where a valid header (sync, version, layer, bit-rate and sample-rate indexes all
// valid) is followed, at its frame length, by another valid header of the same version, layer
// and sample rate. A further ID3v2 tag met on the way is skipped whole, and its bytes do not
// count towards the 64 KiB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "media/format_parser.h"
#include "media/mp3/mp3_header.h"

namespace halyard::media {

class Mp3Parser final : public FormatParser {
 public:
  explicit Mp3Parser(std::uint32_t readAhead = kDefaultReadAhead) : FormatParser(readAhead) {}

 private:
  // Finds the first frame: what decides whether the file inspects.
  std::int32_t Start() override;
  // The walk from the first frame on.
  void Finish() override;
  // Given the file's first 3 bytes (zero where not delivered), places the position on the first
  // byte after the ID3v2 tag, or at 0 without one.
  void SkipId3v2Tag(std::span<const std::byte, 3> marker);
  // Reads past zero bytes and steps back onto the first other one.
  void SkipZeroBytes();
  // Looks for two valid headers in a row from the position on (above, mp3::FindFrameStart).
  // True with the position on the first of them.
  bool Resynchronise();
  std::int32_t Fail(std::int32_t status);

  mp3::FrameHeader first_{};
  std::uint64_t afterFirstHeader_ = 0;
};

}  // namespace halyard::media
