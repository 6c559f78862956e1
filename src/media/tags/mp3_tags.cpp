// The tags of an MP3 file: an ID3v2 tag at the start (or one appended with a footer at the end),
// ID3v1 in the last 128 bytes, and the stream's length from its first frame or its frames.
#include <algorithm>
#include <array>
#include <new>
#include <vector>

#include "media/embedded_picture.h"
#include "media/mp3/mp3_frame_walk.h"
#include "media/mp3/mp3_header.h"
#include "media/mp3/mpeg_info_frame.h"
#include "media/tags/id3v1.h"
#include "media/tags/id3v2.h"
#include "media/tags/tag_reading.h"

namespace halyard::media {

namespace {

// The largest frame there is: Layer II at 384 kbit/s and 8 kHz (MPEG 2.5), padding included.
constexpr std::uint32_t kLargestFrame = 6913;

// `length` bytes at `position`, fewer when the file ends first; empty when memory runs out,
// which leaves that tag unread rather than failing the file.
std::vector<std::byte> ReadAt(FileEx& file, std::uint64_t position, std::uint32_t length) {
  std::vector<std::byte> bytes;
  try {
    bytes.resize(length);
  } catch (const std::bad_alloc&) {
    return {};
  }
  if (!file.SeekTo(position)) return {};
  bytes.resize(file.Read(bytes));
  return bytes;
}

std::optional<Id3v2Header> HeaderAt(FileEx& file, std::uint64_t position, bool footer) {
  std::array<std::byte, kId3v2HeaderSize> bytes{};
  if (!file.SeekTo(position) || file.Read(bytes) != bytes.size()) return std::nullopt;
  return ParseId3v2Header(bytes, footer);
}

// The bytes of the tag whose header is at `position`, bounded by the file.
std::vector<std::byte> TagAt(FileEx& file, std::uint64_t position, std::uint32_t fileSize) {
  const auto header = HeaderAt(file, position, false);
  if (!header || position >= fileSize) return {};
  const auto length =
      static_cast<std::uint32_t>(std::min<std::uint64_t>(header->TotalSize(), fileSize - position));
  return ReadAt(file, position, length);
}

void ReadTagAt(FileEx& file, std::uint64_t position, std::uint32_t fileSize, Tags& tags) {
  ReadId3v2(TagAt(file, position, fileSize), tags);
}

// Where a 2.4 tag appended before `end` (the file's end, or ID3v1's start) begins: found by its
// footer, within the bytes from `start` on.
std::optional<std::uint64_t> AppendedTagStart(FileEx& file, std::uint64_t start,
                                              std::uint64_t end) {
  if (end < start + 2 * kId3v2HeaderSize) return std::nullopt;
  const auto footer = HeaderAt(file, end - kId3v2HeaderSize, true);
  if (!footer) return std::nullopt;
  // Header, frames and this footer, whatever the footer's flags claim.
  const std::uint64_t total = std::uint64_t{footer->size} + 2 * kId3v2HeaderSize;
  if (total > end - start) return std::nullopt;
  return end - total;
}

bool HasId3v1(FileEx& file, std::uint32_t fileSize, Tags& v1) {
  if (fileSize < kId3v1Size) return false;
  const auto block = ReadAt(file, fileSize - kId3v1Size, kId3v1Size);
  return block.size() == kId3v1Size &&
         ReadId3v1(std::span<const std::byte, kId3v1Size>(block.data(), kId3v1Size), v1);
}

struct Stream {
  std::uint32_t sampleRate = 0;
  std::uint64_t samples = 0;
  std::optional<std::uint32_t> delay;
  std::optional<std::uint32_t> padding;
};

// The frames from `position` to `end`: a leading Xing, Info or VBRI frame gives their count;
// otherwise they are walked, gaps, junk and tags between them passed over (mp3::CountFrames).
std::optional<Stream> ReadStream(FileEx& file, std::uint64_t position, std::uint64_t end) {
  // Zero bytes before the first frame are skipped, as the inspection skips them.
  if (!file.SeekTo(position)) return std::nullopt;
  while (position < end && file.U8() == std::uint8_t{0}) ++position;
  // Only a header that the next one confirms starts the stream: bytes right after a tag may
  // look like a header by chance (a tag whose size falls short of its frames, say).
  const auto first = mp3::FindConfirmedFrame(file, position, end);
  if (!first) return std::nullopt;
  position = first->position;
  const std::uint32_t firstLength = mp3::ExactFrameLength(first->header);
  Stream stream;
  stream.sampleRate = mp3::SampleRate(first->header);
  const std::uint32_t samplesPerFrame = mp3::SamplesPerFrame(first->header);

  const auto frame = ReadAt(file, position, std::min(firstLength, kLargestFrame));
  const auto info = mp3::ReadInfoFrame(frame, first->header);
  if (info) {
    stream.delay = info->encoderDelay;
    stream.padding = info->encoderPadding;
    if (info->frameCount) {
      stream.samples = std::uint64_t{*info->frameCount} * samplesPerFrame;
      return stream;
    }
    position += firstLength;  // the description is no audio
  }
  const std::uint64_t frames = mp3::CountFrames(file, position, end, first->header);
  // Not one whole frame: the stream gives no count, and the inspection's figure stands.
  if (frames == 0) return std::nullopt;
  stream.samples = frames * samplesPerFrame;
  return stream;
}

}  // namespace

std::uint32_t RoundedMs(std::uint64_t units, std::uint64_t perSecond) {
  if (perSecond == 0) return 0;
  // Split so that no product leaves 64 bits.
  const std::uint64_t whole = units / perSecond;
  const std::uint64_t rest = units % perSecond;
  return static_cast<std::uint32_t>(whole * 1000 + (rest * 1000 + perSecond / 2) / perSecond);
}

TagReading ReadMp3Tags(FileEx& file) {
  TagReading reading;
  const std::uint32_t fileSize = file.Size();
  if (fileSize == 0 || fileSize == 0xFFFFFFFFu) return reading;

  std::uint64_t audioStart = 0;
  if (const auto header = HeaderAt(file, 0, false)) {
    ReadTagAt(file, 0, fileSize, reading.tags);
    audioStart = header->TotalSize();
  }

  std::uint64_t audioEnd = fileSize;
  Tags v1;
  if (HasId3v1(file, fileSize, v1)) audioEnd -= kId3v1Size;
  // A 2.4 tag may stand at the end instead (before ID3v1, if any).
  if (const auto appendedStart = AppendedTagStart(file, audioStart, audioEnd)) {
    Tags appended;
    ReadTagAt(file, *appendedStart, fileSize, appended);
    FillMissing(reading.tags, appended);
    audioEnd = *appendedStart;
  }
  FillMissing(reading.tags, v1);

  if (const auto stream = ReadStream(file, audioStart, audioEnd)) {
    // The LAME extension states what the encoder did; a tag's iTunSMPB is the fallback.
    if (stream->delay) {
      reading.tags.encoderDelay = stream->delay;
      reading.tags.encoderPadding = stream->padding;
    }
    std::uint64_t samples = stream->samples;
    const std::uint64_t trims = std::uint64_t{reading.tags.encoderDelay.value_or(0)} +
                                reading.tags.encoderPadding.value_or(0);
    if (trims < samples) samples -= trims;
    reading.durationMs = RoundedMs(samples, stream->sampleRate);
  }
  return reading;
}

std::optional<EmbeddedPicture> ReadMp3Picture(FileEx& file, std::size_t limit) {
  const std::uint32_t fileSize = file.Size();
  if (fileSize == 0 || fileSize == 0xFFFFFFFFu) return std::nullopt;
  std::uint64_t audioStart = 0;
  if (const auto header = HeaderAt(file, 0, false)) {
    if (auto picture = ReadId3v2Picture(TagAt(file, 0, fileSize), limit)) return picture;
    audioStart = header->TotalSize();
  }
  Tags v1;
  const std::uint64_t end = HasId3v1(file, fileSize, v1) ? fileSize - kId3v1Size : fileSize;
  const auto appendedStart = AppendedTagStart(file, audioStart, end);
  if (!appendedStart) return std::nullopt;
  return ReadId3v2Picture(TagAt(file, *appendedStart, fileSize), limit);
}

}  // namespace halyard::media
