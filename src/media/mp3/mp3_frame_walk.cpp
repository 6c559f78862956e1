#include "media/mp3/mp3_frame_walk.h"

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "media/mp3/mpeg_info_frame.h"
#include "media/tags/id3v1.h"
#include "media/tags/id3v2.h"

namespace halyard::media::mp3 {

namespace {

// How far a search goes over bytes that are neither frames nor tags.
constexpr std::uint32_t kSearchWindow = 64 * 1024;

// APE tags: a 32-byte header or footer, "APETAGEX", a version, the size of the items and the
// footer (little-endian), the item count and flags; bit 29 of the flags marks the header.
constexpr std::uint32_t kApeBlock = 32;
constexpr std::uint32_t kApeIsHeader = 1u << 29;

bool SameStream(const FrameHeader& a, const FrameHeader& b) {
  return a.versionId == b.versionId && a.layer == b.layer && a.sampleRateIndex == b.sampleRateIndex;
}

// A header at `position` that a decoder would play, of `stream`'s version, layer and sample rate
// when there is one, with the length of its frame (which may run past `end`).
struct Candidate {
  FrameHeader header;
  std::uint32_t length = 0;
};
std::optional<Candidate> FrameAt(FileEx& file, std::uint64_t position, std::uint64_t end,
                                 const std::optional<FrameHeader>& stream) {
  if (position + 4 > end || !file.SeekTo(position)) return std::nullopt;
  const auto word = file.WholeU32BE();
  const auto header = word ? ParseFrameHeader(*word) : std::nullopt;
  if (!header || (stream && !SameStream(*header, *stream))) return std::nullopt;
  const std::uint32_t length = ExactFrameLength(*header);
  if (length == 0) return std::nullopt;
  return Candidate{*header, length};
}

bool Whole(const Candidate& frame, std::uint64_t position, std::uint64_t end) {
  return position + frame.length <= end;
}

// The bytes the tag at `position` takes, 0 when none starts there.
std::uint64_t TagLength(FileEx& file, std::uint64_t position) {
  std::array<std::byte, kApeBlock> bytes{};
  if (!file.SeekTo(position) || file.Read(bytes) < 3) return 0;
  const auto is = [&](std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (bytes[i] != static_cast<std::byte>(text[i])) return false;
    }
    return true;
  };
  if (const auto id3v2 = ParseId3v2Header(std::span(bytes).first<kId3v2HeaderSize>())) {
    return id3v2->TotalSize();
  }
  if (is("TAG")) return kId3v1Size;
  if (is("APETAGEX")) {
    const auto le32 = [&](std::size_t at) {
      return static_cast<std::uint32_t>(bytes[at]) |
             static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
             static_cast<std::uint32_t>(bytes[at + 2]) << 16 |
             static_cast<std::uint32_t>(bytes[at + 3]) << 24;
    };
    const std::uint32_t size = le32(12);
    const std::uint32_t flags = le32(20);
    return (flags & kApeIsHeader) != 0 ? std::uint64_t{kApeBlock} + size : kApeBlock;
  }
  return 0;
}

}  // namespace

std::optional<FrameStart> FindConfirmedFrame(FileEx& file, std::uint64_t from, std::uint64_t end,
                                             const std::optional<FrameHeader>& stream) {
  std::uint64_t at = from;
  for (std::uint32_t scanned = 0; scanned < kSearchWindow && at + 4 <= end;) {
    if (const std::uint64_t tag = TagLength(file, at); tag != 0) {
      at += tag;
      continue;
    }
    if (const auto first = FrameAt(file, at, end, stream)) {
      // Where no header fits after the frame, nothing can contradict it.
      const std::uint64_t next = at + first->length;
      if (next + 4 > end || FrameAt(file, next, end, first->header)) {
        return FrameStart{at, first->header};
      }
    }
    ++at;
    ++scanned;
  }
  return std::nullopt;
}

std::uint64_t CountFrames(FileEx& file, std::uint64_t from, std::uint64_t end,
                          const FrameHeader& stream) {
  std::uint64_t frames = 0;
  std::uint64_t at = from;
  while (at + 4 <= end) {
    if (const auto frame = FrameAt(file, at, end, stream); frame && Whole(*frame, at, end)) {
      ++frames;
      at += frame->length;
      continue;
    }
    // The search takes no whole frame here, where the walk took none, so the walk moves on or
    // ends: a frame that the end cuts short is the last.
    const auto found = FindConfirmedFrame(file, at, end, stream);
    if (!found || found->position + ExactFrameLength(found->header) > end) break;
    at = found->position;
  }
  return frames;
}

}  // namespace halyard::media::mp3
