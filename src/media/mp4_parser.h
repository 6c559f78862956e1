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
#pragma once

#include <cstdint>

#include "media/format_parser.h"

namespace halyard::media {

class Mp4Parser final : public FormatParser {
 public:
  explicit Mp4Parser(std::uint32_t readAhead = kDefaultReadAhead) : FormatParser(readAhead) {}

 private:
  struct Box {
    std::uint32_t start = 0;
    std::uint32_t size = 0;
    std::uint32_t type = 0;
    std::uint64_t End() const { return std::uint64_t{start} + size; }
  };

  std::int32_t Scan() override;
  // Looks for `type` among the top-level boxes from the position on, skipping at most 30
  // others. True with the position after the found box's header.
  bool FindTopLevel(std::uint32_t type, Box& box);
  // Reads the header at the position; when it is not `type`, walks on over the siblings whose
  // headers lie before `parentEnd`. True with the position after the found box's header.
  bool FindChild(std::uint32_t type, std::uint64_t parentEnd, Box& box);
  Box ReadHeader();
  // The big-endian 32-bit or 16-bit value at `box.start + offset` (0 where nothing is delivered).
  std::uint32_t ReadField(const Box& box, std::uint32_t offset);
  std::uint16_t ReadField16(const Box& box, std::uint32_t offset);

  // Parses the trak at the position. Its fields are stored only once its structure has passed
  // every check; on failure nothing is stored. Either way the position ends at the trak's end.
  bool ParseTrack();
  bool ParseTrackBoxes(const Box& trak);
  // Reads the maximum bit rate of the decoder configuration that follows the esds header and
  // stores it as audio or video bit rate as its own bytes say; leaves the position at the end of
  // the esds box.
  void ParseEsds(const Box& esds);
  std::int32_t Fail(std::int32_t status);
};

}  // namespace halyard::media
