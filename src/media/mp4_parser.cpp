#include "media/mp4_parser.h"

#include "log/log.h"
#include "media/four_cc.h"
#include "media/rounding.h"

namespace halyard::media {

namespace {

constexpr std::uint32_t kHeaderSize = 8;  // 32-bit size, then the type

// The top-level searches give up after skipping this many boxes.
constexpr int kTopLevelSkips = 30;

constexpr std::uint32_t kFtyp = BoxType("ftyp");
constexpr std::uint32_t kMoov = BoxType("moov");
constexpr std::uint32_t kMdat = BoxType("mdat");
constexpr std::uint32_t kMvhd = BoxType("mvhd");
constexpr std::uint32_t kTrak = BoxType("trak");
constexpr std::uint32_t kTkhd = BoxType("tkhd");
constexpr std::uint32_t kMdia = BoxType("mdia");
constexpr std::uint32_t kMdhd = BoxType("mdhd");
constexpr std::uint32_t kHdlr = BoxType("hdlr");
constexpr std::uint32_t kMinf = BoxType("minf");
constexpr std::uint32_t kSmhd = BoxType("smhd");
constexpr std::uint32_t kVmhd = BoxType("vmhd");
constexpr std::uint32_t kDinf = BoxType("dinf");
constexpr std::uint32_t kStbl = BoxType("stbl");
constexpr std::uint32_t kStsd = BoxType("stsd");
constexpr std::uint32_t kStts = BoxType("stts");
constexpr std::uint32_t kEsds = BoxType("esds");
constexpr std::uint32_t kSoun = BoxType("soun");  // handler type of an audio track
constexpr std::uint32_t kMp4a = BoxType("mp4a");
constexpr std::uint32_t kMp4v = BoxType("mp4v");
constexpr std::uint32_t kAvc1 = BoxType("avc1");
constexpr std::uint32_t kH263 = BoxType("h263");

// Field offsets from the start of their box, header included; version 0 layouts.
constexpr std::uint32_t kMvhdTimeScale = 20;
constexpr std::uint32_t kMvhdDuration = 24;
constexpr std::uint32_t kTkhdDuration = 28;
constexpr std::uint32_t kMdhdTimeScale = 20;
constexpr std::uint32_t kHdlrHandlerType = 16;
constexpr std::uint32_t kStsdFirstEntry = 16;   // after header, version, flags, entry count
constexpr std::uint32_t kSttsFirstCount = 16;   // first entry: sample count, then sample delta
constexpr std::uint32_t kEsdsDescriptors = 12;  // after header, version and flags

// Offsets inside a sample entry, from its start. Audio: channel count, sample rate as 16.16
// (only the integer half is read), then the first child box. Video: width, height, and the first
// child box after the compressor name and depth.
constexpr std::uint32_t kEntryFormat = 4;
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

Mp4Parser::Box Mp4Parser::ReadHeader() {
  Box box;
  box.start = Tell();
  (void)ReadUInt32BE(box.size);
  (void)ReadUInt32BE(box.type);
  return box;
}

std::uint32_t Mp4Parser::ReadField(const Box& box, std::uint32_t offset) {
  std::uint32_t value = 0;
  if (SeekTo(std::uint64_t{box.start} + offset)) (void)ReadUInt32BE(value);
  return value;
}

std::uint16_t Mp4Parser::ReadField16(const Box& box, std::uint32_t offset) {
  return SeekTo(std::uint64_t{box.start} + offset) ? ReadUInt16BE() : 0;
}

bool Mp4Parser::FindTopLevel(std::uint32_t type, Box& box) {
  std::uint32_t lastType = 0;
  for (int skips = kTopLevelSkips;; --skips) {
    box.start = Tell();
    // A size of 0 (to the end of the file) ends the search as well as the end of the file does.
    if (ReadUInt32BE(box.size) == 0 || box.size == 0) break;
    if (ReadUInt32BE(box.type) == 0) break;
    lastType = box.type;
    if (box.type == type || skips == 0) break;
    if (!SeekTo(box.End())) break;
  }
  return lastType == type;
}

bool Mp4Parser::FindChild(std::uint32_t type, std::uint64_t parentEnd, Box& box) {
  box = ReadHeader();
  while (box.type != type) {
    // A sibling shorter than its header would not move the search on.
    if (box.size < kHeaderSize) return false;
    const std::uint64_t next = box.End();
    if (next + kHeaderSize > parentEnd || !SeekTo(next)) return false;
    box = ReadHeader();
  }
  return true;
}

std::int32_t Mp4Parser::Scan() {
  const std::uint32_t fileSize = Size();
  if (fileSize == 0 || fileSize == 0xFFFFFFFFu) return Fail(StatusReadError);
  Box ftyp;
  if (ReadUInt32BE(ftyp.size) == 0) return Fail(StatusReadError);
  (void)ReadUInt32BE(ftyp.type);
  if (ftyp.type != kFtyp) return Fail(StatusFormatError);
  SeekTo(ftyp.End());

  Box moov;
  if (!FindTopLevel(kMoov, moov)) return Fail(StatusFormatError);
  Box mvhd;
  if (!FindChild(kMvhd, moov.End(), mvhd)) return Fail(StatusFormatError);
  const std::uint32_t timeScale = ReadField(mvhd, kMvhdTimeScale);
  const std::uint32_t duration = ReadField(mvhd, kMvhdDuration);
  SeekTo(mvhd.End());
  std::uint32_t durationMs = 0;
  if (timeScale == 1000) {
    durationMs = duration;
  } else if (timeScale != 0) {
    durationMs =
        RoundToLow32(1000.0 / static_cast<double>(timeScale) * static_cast<double>(duration));
  }

  Box trak;
  if (!FindChild(kTrak, moov.End(), trak)) return Fail(StatusFormatError);
  SeekTo(trak.start);
  if (!ParseTrack()) return Fail(StatusFormatError);
  // A second track adds its fields when it parses; one that does not (a chapter text track, an
  // unknown layout) leaves the first track's record as it is. A third is never read.
  if (FindChild(kTrak, moov.End(), trak)) {
    SeekTo(trak.start);
    (void)ParseTrack();
  }

  SeekTo(0);
  Box mdat;
  if (!FindTopLevel(kMdat, mdat)) return Fail(StatusFormatError);

  info_.fileSize = fileSize;
  info_.durationMs = durationMs;
  if (durationMs != 0) {
    const auto payload = static_cast<double>(static_cast<std::uint32_t>(mdat.size - kHeaderSize));
    const double seconds = static_cast<double>(durationMs) / 1000.0;
    info_.totalBitRate = RoundToLow32(payload / seconds * 8.0);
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

bool Mp4Parser::ParseTrack() {
  const Box trak = ReadHeader();
  const bool parsed = trak.type == kTrak && ParseTrackBoxes(trak);
  SeekTo(trak.End());
  return parsed;
}

bool Mp4Parser::ParseTrackBoxes(const Box& trak) {
  Box tkhd;
  if (!FindChild(kTkhd, trak.End(), tkhd)) return false;
  const std::uint32_t trackDuration = ReadField(tkhd, kTkhdDuration);
  SeekTo(tkhd.End());

  Box mdia;
  if (!FindChild(kMdia, trak.End(), mdia)) return false;
  Box mdhd;
  if (!FindChild(kMdhd, mdia.End(), mdhd)) return false;
  const std::uint32_t mediaTimeScale = ReadField(mdhd, kMdhdTimeScale);
  SeekTo(mdhd.End());
  Box hdlr;
  if (!FindChild(kHdlr, mdia.End(), hdlr)) return false;
  const bool isAudioTrack = ReadField(hdlr, kHdlrHandlerType) == kSoun;
  SeekTo(hdlr.End());

  Box minf;
  if (!FindChild(kMinf, mdia.End(), minf)) return false;
  Box mediaHeader;
  if (!FindChild(isAudioTrack ? kSmhd : kVmhd, minf.End(), mediaHeader)) return false;
  SeekTo(mediaHeader.End());
  Box dinf;
  if (!FindChild(kDinf, minf.End(), dinf)) return false;
  SeekTo(dinf.End());
  Box stbl;
  if (!FindChild(kStbl, minf.End(), stbl)) return false;
  Box stsd;
  if (!FindChild(kStsd, stbl.End(), stsd)) return false;

  // Every structural check is behind us: from here on the track stores its fields.
  Box entry;
  entry.start = stsd.start + kStsdFirstEntry;
  const std::uint32_t format = ReadField(entry, kEntryFormat);
  if (isAudioTrack) {
    const std::uint32_t codec = AudioCodec(format);
    const std::uint16_t channels = ReadField16(entry, kAudioChannels);
    const std::uint16_t sampleRate = ReadField16(entry, kAudioSampleRate);
    info_.channels = channels;
    info_.hasAudio = 1;
    info_.sampleRate = sampleRate;
    info_.audioCodec = codec;
    info_.audioDuration = trackDuration;
    if (SeekTo(std::uint64_t{entry.start} + kAudioFirstChild)) {
      const Box child = ReadHeader();
      if (child.type == kEsds) ParseEsds(child);
    }
  } else {
    const std::uint32_t codec = VideoCodec(format);
    const std::uint16_t width = ReadField16(entry, kVideoWidth);
    const std::uint16_t height = ReadField16(entry, kVideoHeight);
    // Only an MPEG-4 visual entry is expected to carry a decoder configuration.
    if (codec == kCodeXvid && SeekTo(std::uint64_t{entry.start} + kVideoFirstChild)) {
      const Box child = ReadHeader();
      if (child.type == kEsds) ParseEsds(child);
    }
    info_.videoCodec = codec;
    info_.hasVideo = 1;
    info_.width = width;
    info_.height = height;
    info_.videoDuration = trackDuration;
  }

  std::uint32_t sampleCount = 0;
  std::uint32_t sampleDelta = 0;
  Box stts;
  if (SeekTo(stsd.End()) && FindChild(kStts, stbl.End(), stts)) {
    sampleCount = ReadField(stts, kSttsFirstCount);
    sampleDelta = ReadField(stts, kSttsFirstCount + 4);
  }
  if (!isAudioTrack && sampleDelta != 0) {
    info_.videoFrameCount = sampleCount;
    info_.frameRate = static_cast<double>(mediaTimeScale) / static_cast<double>(sampleDelta);
  }
  return true;
}

void Mp4Parser::ParseEsds(const Box& esds) {
  SeekTo(std::uint64_t{esds.start} + kEsdsDescriptors);
  // The pair is looked for byte by byte and may lie beyond the box; the end of the file ends the
  // search and counts as video.
  bool audio = false;
  std::uint8_t previous = 0;
  std::uint8_t current = 0;
  while (ReadByte(current) == 1) {
    if (previous == kAudioObjectType && current == kAudioStreamType) {
      audio = true;
      break;
    }
    if (previous == kVideoObjectType && current == kVideoStreamType) break;
    previous = current;
  }
  Seek(kBufferSizeBytes, platform::SeekOrigin::Current);
  std::uint32_t maxBitRate = 0;
  (void)ReadUInt32BE(maxBitRate);
  if (audio) {
    info_.audioBitRate = maxBitRate;
  } else {
    info_.videoBitRate = static_cast<std::int32_t>(maxBitRate);
  }
  SeekTo(esds.End());
}

}  // namespace halyard::media
