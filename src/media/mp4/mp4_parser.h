// Mp4Parser: an MP4, M4A or M4V file's properties from its movie header and first two tracks.
//
// The scan does not build a box tree. It expects ftyp first, finds moov among the top-level boxes
// that follow, reads mvhd, parses the first trak and a second one if there is one, then finds
// mdat from the start of the file for the overall bit rate. Only box headers and the few fields
// used are read; payloads are skipped by moving the position.
//
// Inside a box each expected child is first looked for at the place where it normally stands
// (right after the previous one). Only when another box stands there are its siblings within the
// parent searched, so that the boxes common muxers add (edts, iods, tref, udta, meta, free) do
// not fail a file; a file laid out in the usual order reads the same boxes either way.
//
// Every field read stays inside its own box: a field beyond the box's size reads as 0 (only the
// search for the decoder configuration runs on past its esds, as it always has), and a child
// whose size is below its header or runs past its parent is no box, which ends that lookup. Only
// at the top level may a wanted box run past the end of the file, so that a file cut short still
// inspects. A size of 1 means a 64-bit size follows the type; a size of 0 runs to the end of the
// parent (the file, at the top level). mvhd, tkhd and mdhd are read at the offsets of their
// version; a 64-bit duration beyond 32 bits saturates at 0xFFFFFFFF.
#pragma once

#include <cstdint>

#include "media/format_parser.h"

namespace halyard::media {

class Mp4Parser final : public FormatParser {
 public:
  explicit Mp4Parser(std::uint32_t readAhead = kDefaultReadAhead) : FormatParser(readAhead) {}

 private:
  struct Box {
    std::uint64_t start = 0;
    std::uint64_t size = 0;  // header included
    std::uint32_t type = 0;
    std::uint32_t headerSize = 0;  // 8, or 16 with a 64-bit size; 0 when no header was read
    std::uint64_t End() const { return start + size; }
    std::uint64_t Payload() const { return start + headerSize; }
    bool Whole() const { return headerSize != 0 && size >= headerSize; }
  };

  // The whole inspection: only headers and a few fields are read.
  std::int32_t Start() override;
  // Looks for `type` among the top-level boxes from the position on, skipping at most 30
  // others. True with the position after the found box's header.
  bool FindTopLevel(std::uint32_t type, Box& box);
  // Reads the header at the position; when it is not `type`, walks on over the siblings inside
  // `parent`. True with the position after the found box's header.
  bool FindChild(std::uint32_t type, const Box& parent, Box& box);
  // The header at the position; a size of 0 runs to `parentEnd`. `headerSize` stays 0 when not
  // even the size is delivered.
  Box ReadHeader(std::uint64_t parentEnd);
  // The header at the position when it is a whole box inside `parent`; else a box of size 0,
  // whose every field reads as 0.
  Box ReadChildHeader(const Box& parent);
  // The big-endian value of `bytes` bytes (1 to 8) at `offset` from the start of `box` as an
  // 8-byte header would place it (a 16-byte header moves every field by 8); 0 where the field
  // does not lie wholly inside the box or nothing is delivered.
  std::uint64_t ReadField(const Box& box, std::uint32_t offset, std::uint32_t bytes = 4);
  // A full box's version; version 1 carries 64-bit times and durations.
  bool IsVersion1(const Box& box) { return ReadField(box, kHeaderSize, 1) == 1; }
  // A duration field of a full box: 32 bits at `offset0` in version 0, 64 bits at `offset1` in
  // version 1, saturated at 0xFFFFFFFF.
  std::uint32_t ReadDuration(const Box& box, std::uint32_t offset0, std::uint32_t offset1);

  static constexpr std::uint32_t kHeaderSize = 8;  // 32-bit size, then the type

  // Parses `trak`, whose header was just read. Its fields are stored only once its structure has
  // passed every check; on failure nothing is stored. Either way the position ends at the trak's
  // end.
  bool ParseTrack(const Box& trak);
  bool ParseTrackBoxes(const Box& trak);
  // Runs ParseEsds on the esds box at `firstChild` of a sample entry, when it is one.
  void ParseEntryEsds(const Box& entry, std::uint32_t firstChild);
  // Reads the maximum bit rate of the decoder configuration that follows the esds header and
  // stores it as audio or video bit rate as its own bytes say; leaves the position at the end of
  // the esds box.
  void ParseEsds(const Box& esds);
  std::int32_t Fail(std::int32_t status);
};

}  // namespace halyard::media
