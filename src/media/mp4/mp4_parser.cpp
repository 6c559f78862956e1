#include "media/mp4/mp4_parser.h"

#include "log/log.h"
#include "media/codes.h"
#include "media/mp4/box_header.h"
#include "media/rounding.h"

namespace halyard::media {

namespace {

constexpr std::uint32_t kLargeHeaderSize = 16;  // size 1: a 64-bit size follows the type

// The top-level searches give up after skipping this many boxes.
constexpr int kTopLevelSkips = 30;

constexpr std::uint32_t kFtyp = FourCc("ftyp", ByteOrder::BigEndian);
constexpr std::uint32_t kMoov = FourCc("moov", ByteOrder::BigEndian);
constexpr std::uint32_t kMdat = FourCc("mdat", ByteOrder::BigEndian);
constexpr std::uint32_t kMvhd = FourCc("mvhd", ByteOrder::BigEndian);
constexpr std::uint32_t kTrak = FourCc("trak", ByteOrder::BigEndian);
constexpr std::uint32_t kTkhd = FourCc("tkhd", ByteOrder::BigEndian);
constexpr std::uint32_t kMdia = FourCc("mdia", ByteOrder::BigEndian);
constexpr std::uint32_t kMdhd = FourCc("mdhd", ByteOrder::BigEndian);
constexpr std::uint32_t kHdlr = FourCc("hdlr", ByteOrder::BigEndian);
constexpr std::uint32_t kMinf = FourCc("minf", ByteOrder::BigEndian);
constexpr std::uint32_t kSmhd = FourCc("smhd", ByteOrder::BigEndian);
constexpr std::uint32_t kVmhd = FourCc("vmhd", ByteOrder::BigEndian);
constexpr std::uint32_t kDinf = FourCc("dinf", ByteOrder::BigEndian);
constexpr std::uint32_t kStbl = FourCc("stbl", ByteOrder::BigEndian);
constexpr std::uint32_t kStsd = FourCc("stsd", ByteOrder::BigEndian);
constexpr std::uint32_t kStts = FourCc("stts", ByteOrder::BigEndian);
constexpr std::uint32_t kEsds = FourCc("esds", ByteOrder::BigEndian);
constexpr std::uint32_t kSoun =
    FourCc("soun", ByteOrder::BigEndian);  // handler type of an audio track
constexpr std::uint32_t kMp4a = FourCc("mp4a", ByteOrder::BigEndian);
constexpr std::uint32_t kMp4v = FourCc("mp4v", ByteOrder::BigEndian);
constexpr std::uint32_t kAvc1 = FourCc("avc1", ByteOrder::BigEndian);
constexpr std::uint32_t kH263 = FourCc("h263", ByteOrder::BigEndian);

// Field offsets from the start of their box, with an 8-byte header; version 0, then version 1
// layouts (64-bit creation and modification times, and durations).
constexpr std::uint32_t kMvhdTimeScale = 20;
constexpr std::uint32_t kMvhdDuration = 24;
constexpr std::uint32_t kMvhdTimeScaleV1 = 28;
constexpr std::uint32_t kMvhdDurationV1 = 32;
constexpr std::uint32_t kTkhdDuration = 28;
constexpr std::uint32_t kTkhdDurationV1 = 36;
constexpr std::uint32_t kMdhdTimeScale = 20;
constexpr std::uint32_t kMdhdTimeScaleV1 = 28;
constexpr std::uint32_t kHdlrHandlerType = 16;
constexpr std::uint32_t kStsdFirstEntry = 16;   // after header, version, flags, entry count
constexpr std::uint32_t kSttsFirstCount = 16;   // first entry: sample count, then sample delta
constexpr std::uint32_t kEsdsDescriptors = 12;  // after header, version and flags

// Offsets inside a sample entry, from its start. Audio: channel count, sample rate as 16.16
// (only the integer half is read), then the first child box. Video: width, height, and the first
// child box after the compressor name and depth.
constexpr std::uint32_t kAudioChannels = 24;
constexpr std::uint32_t kAudioSampleRate = 32;
constexpr std::uint32_t kAudioFirstChild = 36;
constexpr std::uint32_t kVideoWidth = 32;
constexpr std::uint32_t kVideoHeight = 34;
constexpr std::uint32_t kVideoFirstChild = 86;

// Object type and stream type that open an esds decoder configuration, then the 3-byte buffer
// size that comes before the maximum bit rate.
constexpr std::uint8_t kAudioObjectType = 0x40;  // MPEG-4 audio
constexpr std::uint8_t kAudioStreamType = 0x15;
constexpr std::uint8_t kVideoObjectType = 0x20;  // MPEG-4 visual
constexpr std::uint8_t kVideoStreamType = 0x11;
constexpr std::int32_t kBufferSizeBytes = 3;

constexpr std::uint32_t Saturate32(std::uint64_t value) {
  return value > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(value);
}

// A figure rounded as every other, but one beyond 32 bits saturates instead of wrapping.
std::uint32_t RoundSaturated(double value) {
  return value + 0.5 >= 4294967296.0 ? 0xFFFFFFFFu : RoundToLow32(value);
}

std::uint32_t AudioCodec(std::uint32_t format) {
  return format == kMp4a ? kCodeAac : 0;
}

std::uint32_t VideoCodec(std::uint32_t format) {
  if (format == kMp4v) return kCodeXvid;
  if (format == kAvc1) return kCodeH264;
  if (format == kH263) return kCodeH263;
  return 0;
}

}  // namespace

std::int32_t Mp4Parser::Fail(std::int32_t status) {
  status_ = status;
  log::Format(u"Mp4 parse error[%d].", status);
  return 0;
}

Mp4Parser::Box Mp4Parser::ReadHeader(std::uint64_t parentEnd) {
  const mp4::BoxHeader header = mp4::ReadBoxHeader(*this);
  Box box;
  box.start = header.start;
  if (header.delivered == 0) return box;
  box.type = header.type;
  box.headerSize = header.headerSize;
  box.size = header.size;
  if (header.toEnd) box.size = parentEnd > box.start ? parentEnd - box.start : 0;
  return box;
}

Mp4Parser::Box Mp4Parser::ReadChildHeader(const Box& parent) {
  Box box = ReadHeader(parent.End());
  if (!box.Whole() || box.End() > parent.End()) box.size = 0;
  return box;
}

std::uint64_t Mp4Parser::ReadField(const Box& box, std::uint32_t offset, std::uint32_t bytes) {
  const std::uint64_t at = box.Payload() + (offset - kHeaderSize);
  if (box.headerSize == 0 || offset < kHeaderSize || at + bytes > box.End() || !SeekTo(at)) {
    return 0;
  }
  std::uint64_t value = 0;
  for (std::uint32_t i = 0; i < bytes; ++i) {
    value = value << 8 | U8().value_or(0);
  }
  return value;
}

std::uint32_t Mp4Parser::ReadDuration(const Box& box, std::uint32_t offset0,
                                      std::uint32_t offset1) {
  if (IsVersion1(box)) return Saturate32(ReadField(box, offset1, 8));
  return static_cast<std::uint32_t>(ReadField(box, offset0));
}

bool Mp4Parser::FindTopLevel(std::uint32_t type, Box& box) {
  const std::uint64_t fileEnd = Size();
  for (int skips = kTopLevelSkips;; --skips) {
    box = ReadHeader(fileEnd);
    // The wanted box may run past the end of a file cut short; a size below its header is no
    // box, and one that runs to the end of the file leaves nothing after it.
    if (!box.Whole()) return false;
    if (box.type == type) return true;
    if (skips == 0 || box.End() >= fileEnd || !SeekTo(box.End())) return false;
  }
}

bool Mp4Parser::FindChild(std::uint32_t type, const Box& parent, Box& box) {
  for (;;) {
    if (std::uint64_t{Tell()} + kHeaderSize > parent.End()) return false;
    box = ReadHeader(parent.End());
    if (!box.Whole() || box.End() > parent.End()) return false;
    if (box.type == type) return true;
    if (!SeekTo(box.End())) return false;
  }
}

std::int32_t Mp4Parser::Start() {
  const std::uint32_t fileSize = Size();
  if (fileSize == 0 || fileSize == 0xFFFFFFFFu) return Fail(StatusReadError);
  const Box ftyp = ReadHeader(fileSize);
  if (ftyp.headerSize == 0) return Fail(StatusReadError);
  if (ftyp.type != kFtyp || !ftyp.Whole()) return Fail(StatusFormatError);
  SeekTo(ftyp.End());

  Box moov;
  if (!FindTopLevel(kMoov, moov)) return Fail(StatusFormatError);
  Box mvhd;
  if (!FindChild(kMvhd, moov, mvhd)) return Fail(StatusFormatError);
  const bool longMovie = IsVersion1(mvhd);
  const auto timeScale =
      static_cast<std::uint32_t>(ReadField(mvhd, longMovie ? kMvhdTimeScaleV1 : kMvhdTimeScale));
  const std::uint64_t duration =
      longMovie ? ReadField(mvhd, kMvhdDurationV1, 8) : ReadField(mvhd, kMvhdDuration);
  SeekTo(mvhd.End());
  std::uint32_t durationMs = 0;
  if (timeScale == 1000) {
    durationMs = Saturate32(duration);
  } else if (timeScale != 0) {
    const double ms = 1000.0 / static_cast<double>(timeScale) * static_cast<double>(duration);
    // A 32-bit duration wraps as every 32-bit figure does; a 64-bit one saturates.
    durationMs = longMovie ? RoundSaturated(ms) : RoundToLow32(ms);
  }

  Box trak;
  if (!FindChild(kTrak, moov, trak)) return Fail(StatusFormatError);
  if (!ParseTrack(trak)) return Fail(StatusFormatError);
  // A second track adds its fields when it parses; one that does not (a chapter text track, an
  // unknown layout) leaves the first track's record as it is. A third is never read.
  if (FindChild(kTrak, moov, trak)) (void)ParseTrack(trak);

  SeekTo(0);
  Box mdat;
  if (!FindTopLevel(kMdat, mdat)) return Fail(StatusFormatError);

  info_.fileSize = fileSize;
  info_.durationMs = durationMs;
  if (durationMs != 0) {
    // A 32-bit size counts as the 32-bit field it is; a 64-bit one as it stands.
    const std::uint64_t payload = mdat.size - mdat.headerSize;
    const double bytes = mdat.headerSize == kLargeHeaderSize
                             ? static_cast<double>(payload)
                             : static_cast<double>(static_cast<std::uint32_t>(payload));
    const double seconds = static_cast<double>(durationMs) / 1000.0;
    info_.totalBitRate = RoundToLow32(bytes / seconds * 8.0);
  } else {
    info_.totalBitRate = 0;
  }
  // Without a bit rate of its own (no esds read), video gets what audio leaves of the total; the
  // difference wraps like every 32-bit field and can come out negative.
  if (info_.hasVideo == 1 && info_.videoBitRate == 0) {
    info_.videoBitRate = static_cast<std::int32_t>(info_.totalBitRate - info_.audioBitRate);
  }
  return 1;
}

bool Mp4Parser::ParseTrack(const Box& trak) {
  const bool parsed = ParseTrackBoxes(trak);
  SeekTo(trak.End());
  return parsed;
}

bool Mp4Parser::ParseTrackBoxes(const Box& trak) {
  Box tkhd;
  if (!FindChild(kTkhd, trak, tkhd)) return false;
  const std::uint32_t trackDuration = ReadDuration(tkhd, kTkhdDuration, kTkhdDurationV1);
  SeekTo(tkhd.End());

  Box mdia;
  if (!FindChild(kMdia, trak, mdia)) return false;
  Box mdhd;
  if (!FindChild(kMdhd, mdia, mdhd)) return false;
  const auto mediaTimeScale = static_cast<std::uint32_t>(
      ReadField(mdhd, IsVersion1(mdhd) ? kMdhdTimeScaleV1 : kMdhdTimeScale));
  SeekTo(mdhd.End());
  Box hdlr;
  if (!FindChild(kHdlr, mdia, hdlr)) return false;
  const bool isAudioTrack = ReadField(hdlr, kHdlrHandlerType) == kSoun;
  SeekTo(hdlr.End());

  Box minf;
  if (!FindChild(kMinf, mdia, minf)) return false;
  Box mediaHeader;
  if (!FindChild(isAudioTrack ? kSmhd : kVmhd, minf, mediaHeader)) return false;
  SeekTo(mediaHeader.End());
  Box dinf;
  if (!FindChild(kDinf, minf, dinf)) return false;
  SeekTo(dinf.End());
  Box stbl;
  if (!FindChild(kStbl, minf, stbl)) return false;
  Box stsd;
  if (!FindChild(kStsd, stbl, stsd)) return false;

  // Every structural check is behind us: from here on the track stores its fields. A sample
  // entry that is no whole box inside stsd reads as zeros.
  Box entry;
  if (SeekTo(stsd.Payload() + (kStsdFirstEntry - kHeaderSize))) {
    entry = ReadChildHeader(stsd);
  }
  const std::uint32_t format = entry.size != 0 ? entry.type : 0;  // the entry's box type
  if (isAudioTrack) {
    const std::uint32_t codec = AudioCodec(format);
    const auto channels = static_cast<std::uint16_t>(ReadField(entry, kAudioChannels, 2));
    const auto sampleRate = static_cast<std::uint16_t>(ReadField(entry, kAudioSampleRate, 2));
    info_.channels = channels;
    info_.hasAudio = 1;
    info_.sampleRate = sampleRate;
    info_.audioCodec = codec;
    info_.audioDuration = trackDuration;
    ParseEntryEsds(entry, kAudioFirstChild);
  } else {
    const std::uint32_t codec = VideoCodec(format);
    const auto width = static_cast<std::uint16_t>(ReadField(entry, kVideoWidth, 2));
    const auto height = static_cast<std::uint16_t>(ReadField(entry, kVideoHeight, 2));
    // Only an MPEG-4 visual entry is expected to carry a decoder configuration.
    if (codec == kCodeXvid) ParseEntryEsds(entry, kVideoFirstChild);
    info_.videoCodec = codec;
    info_.hasVideo = 1;
    info_.width = width;
    info_.height = height;
    info_.videoDuration = trackDuration;
  }

  std::uint32_t sampleCount = 0;
  std::uint32_t sampleDelta = 0;
  Box stts;
  if (SeekTo(stsd.End()) && FindChild(kStts, stbl, stts)) {
    sampleCount = static_cast<std::uint32_t>(ReadField(stts, kSttsFirstCount));
    sampleDelta = static_cast<std::uint32_t>(ReadField(stts, kSttsFirstCount + 4));
  }
  if (!isAudioTrack && sampleDelta != 0) {
    info_.videoFrameCount = sampleCount;
    info_.frameRate = static_cast<double>(mediaTimeScale) / static_cast<double>(sampleDelta);
  }
  return true;
}

void Mp4Parser::ParseEntryEsds(const Box& entry, std::uint32_t firstChild) {
  if (entry.size == 0) return;
  if (!SeekTo(entry.Payload() + (firstChild - kHeaderSize))) return;
  const Box child = ReadChildHeader(entry);
  if (child.type == kEsds && child.size != 0) ParseEsds(child);
}

void Mp4Parser::ParseEsds(const Box& esds) {
  SeekTo(esds.Payload() + (kEsdsDescriptors - kHeaderSize));
  // The pair is looked for byte by byte and may lie beyond the box, as it did for every file
  // inspected so far; the end of the file ends the search and counts as video.
  bool audio = false;
  std::uint8_t previous = 0;
  while (const auto read = U8()) {
    const std::uint8_t current = *read;
    if (previous == kAudioObjectType && current == kAudioStreamType) {
      audio = true;
      break;
    }
    if (previous == kVideoObjectType && current == kVideoStreamType) break;
    previous = current;
  }
  Seek(kBufferSizeBytes, platform::SeekOrigin::Current);
  const std::uint32_t maxBitRate = U32BE().value_or(0);
  if (audio) {
    info_.audioBitRate = maxBitRate;
  } else {
    info_.videoBitRate = static_cast<std::int32_t>(maxBitRate);
  }
  SeekTo(esds.End());
}

}  // namespace halyard::media
