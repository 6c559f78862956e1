#include "media/mp3/mp3_frame_search.h"

#include "media/mp3/mp3_header.h"

namespace halyard::media::mp3 {

namespace {

constexpr std::uint32_t kId3Header = 10;
constexpr std::uint32_t kId3Footer = 10;  // present when flag bit 4 is set
constexpr std::uint8_t kId3FooterFlag = 0x10;
constexpr std::uint32_t kId3Marker = 0x494433u;  // "ID3"

// How far the search for the first frame goes when none stands where it is expected.
constexpr std::uint32_t kResyncWindow = 64 * 1024;

constexpr std::uint32_t SynchSafe(std::uint32_t field) {
  return (field >> 24 & 0x7Fu) << 21 | (field >> 16 & 0x7Fu) << 14 | (field >> 8 & 0x7Fu) << 7 |
         (field & 0x7Fu);
}

// A header that names a real frame: no reserved version, layer or sample rate, and neither the
// free format nor the forbidden bit rate.
std::optional<FrameHeader> ValidHeader(std::uint32_t word) {
  const auto header = ParseFrameHeader(word);
  if (!header || header->versionId == 1 || header->layer == 0 || header->bitRateIndex == 0 ||
      header->bitRateIndex == 15 || header->sampleRateIndex == 3) {
    return std::nullopt;
  }
  return header;
}

// The length the inspection's walk gives a frame that starts with `header`.
std::uint32_t OwnFrameLength(const FrameHeader& header) {
  return FrameLength(Coefficient(header), BitRate(header), SampleRate(header), header.padding);
}

}  // namespace

std::optional<std::uint64_t> FindFrameStart(FileEx& file, std::uint64_t from) {
  std::uint64_t at = from;
  std::uint32_t scanned = 0;
  while (scanned < kResyncWindow) {
    if (!file.SeekTo(at)) return std::nullopt;
    const auto read = file.WholeU32BE();
    if (!read) return std::nullopt;
    const std::uint32_t word = *read;
    if (word >> 8 == kId3Marker) {
      (void)file.SeekTo(at + 5);
      const std::uint8_t flags = file.U8().value_or(0);
      const std::uint32_t sizeField = file.U32BE().value_or(0);
      const std::uint32_t footer = (flags & kId3FooterFlag) != 0 ? kId3Footer : 0;
      at += std::uint64_t{kId3Header} + SynchSafe(sizeField) + footer;
      continue;
    }
    if (const auto first = ValidHeader(word)) {
      const auto nextWord =
          file.SeekTo(at + OwnFrameLength(*first)) ? file.WholeU32BE() : std::nullopt;
      if (nextWord) {
        const auto next = ValidHeader(*nextWord);
        if (next && next->versionId == first->versionId && next->layer == first->layer &&
            next->sampleRateIndex == first->sampleRateIndex) {
          return at;
        }
      }
    }
    ++at;
    ++scanned;
  }
  return std::nullopt;
}

}  // namespace halyard::media::mp3
