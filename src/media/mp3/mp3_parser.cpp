#include "media/mp3/mp3_parser.h"

#include <cstddef>
#include <optional>

#include "log/log.h"
#include "media/codes.h"
#include "media/mp3/mp3_frame_search.h"
#include "media/mp3/mp3_header.h"
#include "media/rounding.h"

namespace halyard::media {

namespace {

using platform::SeekOrigin;

// 10-byte ID3v2 header: "ID3", 2 version bytes, 1 flag byte, then the tag size in 4 bytes of 7
// bits each, most significant first.
constexpr std::int32_t kId3VersionAndFlags = 3;

constexpr std::uint32_t SynchSafe(std::uint32_t field) {
  return (field >> 24 & 0x7Fu) << 21 | (field >> 16 & 0x7Fu) << 14 | (field >> 8 & 0x7Fu) << 7 |
         (field & 0x7Fu);
}

}  // namespace

std::int32_t Mp3Parser::Fail(std::int32_t status) {
  status_ = status;
  log::Format(u"Mp3 parse error[%d].", status);
  return 0;
}

void Mp3Parser::SkipId3v2Tag(std::span<const std::byte, 3> marker) {
  if (marker[0] != std::byte{'I'} || marker[1] != std::byte{'D'} || marker[2] != std::byte{'3'}) {
    Seek(0, SeekOrigin::Begin);
    return;
  }
  Seek(kId3VersionAndFlags, SeekOrigin::Current);
  const std::uint32_t sizeField = U32BE().value_or(0);
  // A footer flag is not honoured: the footer's "3DI" then stops the walk as a non-frame.
  Seek(static_cast<std::int32_t>(SynchSafe(sizeField)), SeekOrigin::Current);
}

void Mp3Parser::SkipZeroBytes() {
  while (U8() == std::uint8_t{0}) {
  }
  Seek(-1, SeekOrigin::Current);
}

bool Mp3Parser::Resynchronise() {
  const auto start = mp3::FindFrameStart(*this, Tell());
  return start && SeekTo(*start);
}

std::int32_t Mp3Parser::Start() {
  const std::uint32_t fileSize = Size();
  if (fileSize == 0 || fileSize == 0xFFFFFFFFu) return Fail(StatusReadError);
  std::byte marker[3] = {};
  if (Read(marker) == 0) return Fail(StatusReadError);
  SkipId3v2Tag(marker);
  SkipZeroBytes();

  const std::uint32_t expected = Tell();
  auto first = mp3::ParseFrameHeader(U32BE().value_or(0));
  // Without a sample rate no frame has a length.
  if (!first || mp3::SampleRate(*first) == 0) {
    if (!SeekTo(expected) || !Resynchronise()) return Fail(StatusFormatError);
    first = mp3::ParseFrameHeader(U32BE().value_or(0));
    if (!first) return Fail(StatusFormatError);
  }
  first_ = *first;
  afterFirstHeader_ = Tell();
  info_.fileSize = fileSize;
  return 1;
}

void Mp3Parser::Finish() {
  (void)SeekTo(afterFirstHeader_);
  // Sample rate, channels and coefficient are the first frame's for the whole walk.
  const std::uint32_t sampleRate = mp3::SampleRate(first_);
  const std::uint32_t channels = mp3::Channels(first_);
  const std::uint32_t coefficient = mp3::Coefficient(first_);

  std::uint32_t previousBitRate = mp3::BitRate(first_);
  std::uint32_t peakBitRate = 0;
  std::uint32_t totalBytes = 0;
  double seconds = 0.0;
  bool variable = false;
  mp3::FrameHeader header = first_;
  // A file keeps one bit rate over long runs of frames: the two frame lengths of a run, with
  // and without the padding byte, are worked out once rather than per frame. The playing time
  // stays a division per frame, in the same expression as ever, so that its sum comes out the
  // same to the last bit wherever the compiler keeps intermediates in wider registers.
  std::uint32_t runBitRate = 0;
  std::uint32_t runLengths[2] = {};
  for (;;) {
    const std::uint32_t bitRate = mp3::BitRate(header);
    if (bitRate != runBitRate || runLengths[0] == 0) {
      runBitRate = bitRate;
      runLengths[0] = mp3::FrameLength(coefficient, bitRate, sampleRate, 0);
      runLengths[1] = mp3::FrameLength(coefficient, bitRate, sampleRate, 1);
    }
    const std::uint32_t padded = header.padding != 0 ? 1 : 0;
    const std::uint32_t length = runLengths[padded];
    // Such a frame would not move the walk past its own header (the free format, or a header
    // completed with zeros at the end of the file): it ends the walk and counts for nothing.
    if (length < 4) break;
    if (bitRate > peakBitRate) peakBitRate = bitRate;
    if (bitRate != previousBitRate) variable = true;
    previousBitRate = bitRate;
    totalBytes += length;
    seconds += static_cast<double>(length) * 8.0 / static_cast<double>(bitRate);
    if (!Seek(static_cast<std::int32_t>(length - 4), SeekOrigin::Current)) break;
    const auto word = U32BE();
    if (!word) break;
    const auto next = mp3::ParseFrameHeader(*word);
    if (!next) break;
    header = *next;
  }

  info_.durationMs = RoundToLow32(seconds * 1000.0);
  info_.audioDuration = info_.durationMs;
  info_.hasAudio = 1;
  info_.hasVideo = 0;
  info_.audioCodec = kCodeMp3;
  info_.sampleRate = sampleRate;
  info_.channels = channels;
  info_.isVbr = variable ? 1 : 0;
  if (variable) {
    info_.maxBitRate = peakBitRate;
    const std::uint32_t bits = totalBytes * 8u;
    info_.audioBitRate = RoundToLow32(static_cast<double>(bits) / seconds);
  } else {
    info_.audioBitRate = previousBitRate;
  }
}

}  // namespace halyard::media
