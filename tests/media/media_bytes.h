// Building media files byte by byte for the parser tests and benchmarks.
//
// MP4 files are composed from boxes: each builder below returns one complete box with a correct
// size, filled with the values a test names and zeros elsewhere, so a test states only what it
// varies. MP3 streams are frames made of a header word and zeros up to a length the test gives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/drive_env.h"

namespace halyard::test::media {

using Bytes = std::vector<std::byte>;

inline Bytes U32(std::uint32_t value) {
  return {std::byte(value >> 24), std::byte(value >> 16), std::byte(value >> 8), std::byte(value)};
}
inline Bytes U16(std::uint16_t value) {
  return {std::byte(value >> 8), std::byte(value)};
}
inline Bytes U8(std::initializer_list<int> values) {
  Bytes out;
  for (int value : values) out.push_back(std::byte(value));
  return out;
}
inline Bytes Zeros(std::size_t count) {
  return Bytes(count);
}
inline Bytes Text(std::string_view text) {
  return ::halyard::test::Bytes(text);
}

inline Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// A box whose size field says `size` whatever its payload is.
inline Bytes BoxSized(std::uint32_t size, std::string_view type, const Bytes& payload) {
  return Cat({U32(size), Text(type), payload});
}
inline Bytes Box(std::string_view type, std::initializer_list<Bytes> parts) {
  const Bytes payload = Cat(parts);
  return BoxSized(static_cast<std::uint32_t>(payload.size() + 8), type, payload);
}
inline Bytes U64(std::uint64_t value) {
  return Cat(
      {U32(static_cast<std::uint32_t>(value >> 32)), U32(static_cast<std::uint32_t>(value))});
}
// The 16-byte header form: size 1, the type, then the 64-bit size `size`.
inline Bytes Box64Sized(std::uint64_t size, std::string_view type, const Bytes& payload) {
  return Cat({U32(1), Text(type), U64(size), payload});
}
inline Bytes Box64(std::string_view type, std::initializer_list<Bytes> parts) {
  const Bytes payload = Cat(parts);
  return Box64Sized(payload.size() + 16, type, payload);
}

inline Bytes Ftyp() {
  return Box("ftyp", {Text("isom"), U32(0x200), Text("isommp41")});
}
inline Bytes Free(std::size_t payload = 0) {
  return Box("free", {Zeros(payload)});
}
inline Bytes Mdat(std::size_t payload) {
  return Box("mdat", {Zeros(payload)});
}

// mvhd version 0: time scale at 20, duration at 24; 108 bytes as muxers write it.
inline Bytes Mvhd(std::uint32_t timeScale, std::uint32_t duration) {
  return Box("mvhd", {Zeros(12), U32(timeScale), U32(duration), Zeros(80)});
}
// Version 1: 64-bit creation and modification times, then time scale at 28 and a 64-bit
// duration at 32.
inline Bytes Mvhd1(std::uint32_t timeScale, std::uint64_t duration) {
  return Box("mvhd", {U8({1, 0, 0, 0}), Zeros(16), U32(timeScale), U64(duration), Zeros(80)});
}
// tkhd version 0: duration at 28.
inline Bytes Tkhd(std::uint32_t duration) {
  return Box("tkhd", {U32(3), Zeros(8), U32(1), Zeros(4), U32(duration), Zeros(60)});
}
// Version 1: the track id at 28, a 64-bit duration at 36.
inline Bytes Tkhd1(std::uint64_t duration) {
  return Box("tkhd", {U8({1, 0, 0, 3}), Zeros(16), U32(1), Zeros(4), U64(duration), Zeros(60)});
}
// mdhd version 0: time scale at 20, duration at 24.
inline Bytes Mdhd(std::uint32_t timeScale, std::uint32_t duration = 0) {
  return Box("mdhd", {Zeros(12), U32(timeScale), U32(duration), Zeros(4)});
}
// Version 1: time scale at 28.
inline Bytes Mdhd1(std::uint32_t timeScale) {
  return Box("mdhd", {U8({1, 0, 0, 0}), Zeros(16), U32(timeScale), U64(0), Zeros(4)});
}
inline Bytes Hdlr(std::string_view handler) {
  return Box("hdlr", {Zeros(8), Text(handler), Zeros(12), Text("handler"), Zeros(1)});
}
inline Bytes Smhd() {
  return Box("smhd", {Zeros(8)});
}
inline Bytes Vmhd() {
  return Box("vmhd", {U32(1), Zeros(8)});
}
inline Bytes Dinf() {
  return Box("dinf", {Box("dref", {Zeros(4), U32(1), Box("url ", {U32(1)})})});
}
inline Bytes Stts(std::uint32_t count, std::uint32_t delta) {
  return Box("stts", {Zeros(4), U32(1), U32(count), U32(delta)});
}
inline Bytes Stsz() {
  return Box("stsz", {Zeros(12)});
}
// One edit: `duration` in movie time-scale units from `mediaTime` in media units on.
inline Bytes Edts(std::uint32_t duration = 0, std::uint32_t mediaTime = 0) {
  return Box("edts", {Box("elst", {Zeros(4), U32(1), U32(duration), U32(mediaTime), Zeros(4)})});
}

// An esds whose decoder configuration starts with `objectType`, `streamType` (the byte that
// holds the stream type, the upstream flag and the reserved bit), then the 3-byte buffer size
// and the maximum bit rate.
inline Bytes Esds(int objectType, int streamType, std::uint32_t maxBitRate) {
  return Box("esds", {Zeros(4), U8({0x03, 0x19, 0x00, 0x01, 0x00, 0x04, 0x11}),
                      U8({objectType, streamType}), U8({0x00, 0x18, 0x00}), U32(maxBitRate),
                      U32(maxBitRate / 2), U8({0x05, 0x02, 0x12, 0x10, 0x06, 0x01, 0x02})});
}
inline Bytes AudioEsds(std::uint32_t maxBitRate) {
  return Esds(0x40, 0x15, maxBitRate);
}
inline Bytes VideoEsds(std::uint32_t maxBitRate) {
  return Esds(0x20, 0x11, maxBitRate);
}

// Audio sample entry: channel count at 24, sample rate 16.16 at 32, first child at 36.
inline Bytes AudioEntry(std::string_view format, std::uint16_t channels, std::uint16_t rate,
                        const Bytes& children) {
  return Box(format, {Zeros(6), U16(1), Zeros(8), U16(channels), U16(16), Zeros(4), U16(rate),
                      U16(0), children});
}
// Visual sample entry: width at 32, height at 34, first child at 86.
inline Bytes VideoEntry(std::string_view format, std::uint16_t width, std::uint16_t height,
                        const Bytes& children) {
  return Box(format,
             {Zeros(6), U16(1), Zeros(16), U16(width), U16(height), U32(0x00480000),
              U32(0x00480000), Zeros(4), U16(1), Zeros(32), U16(24), U16(0xFFFF), children});
}
inline Bytes Stsd(const Bytes& entry) {
  return Box("stsd", {Zeros(4), U32(1), entry});
}

struct AudioTrack {
  std::string format = "mp4a";
  std::uint16_t channels = 2;
  std::uint16_t sampleRate = 44100;
  std::uint32_t duration = 3000;  // in movie time-scale units
  Bytes entryChildren = AudioEsds(96000);
  bool edts = false;
  std::optional<std::uint64_t> duration1;  // version 1 tkhd and mdhd, with this duration
  std::uint32_t mediaDuration = 0;         // in units of the media time scale, the sample rate
  std::uint32_t editDuration = 0;          // of the edit when `edts`, in movie time-scale units
  std::uint32_t editMediaTime = 0;
};

struct VideoTrack {
  std::string format = "avc1";
  std::uint16_t width = 320;
  std::uint16_t height = 240;
  std::uint32_t duration = 2000;
  std::uint32_t mediaTimeScale = 30000;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> stts = std::pair{60u, 1001u};
  Bytes entryChildren = Box("avcC", {Zeros(8)});
  std::string handler = "vide";
  bool edts = false;
  std::optional<std::uint64_t> duration1;  // version 1 tkhd and mdhd, with this duration
  bool sttsWithoutEntries = false;         // a 16-byte stts instead of the one above
};

inline Bytes Trak(const Bytes& tkhd, bool edts, const Bytes& mdia, const Bytes& edit = Edts()) {
  return edts ? Box("trak", {tkhd, edit, mdia}) : Box("trak", {tkhd, mdia});
}

inline Bytes Trak(const AudioTrack& track) {
  const Bytes stbl =
      Box("stbl",
          {Stsd(AudioEntry(track.format, track.channels, track.sampleRate, track.entryChildren)),
           Stts(130, 1024), Stsz()});
  const Bytes mdhd =
      track.duration1 ? Mdhd1(track.sampleRate) : Mdhd(track.sampleRate, track.mediaDuration);
  return Trak(track.duration1 ? Tkhd1(*track.duration1) : Tkhd(track.duration), track.edts,
              Box("mdia", {mdhd, Hdlr("soun"), Box("minf", {Smhd(), Dinf(), stbl})}),
              Edts(track.editDuration, track.editMediaTime));
}

inline Bytes Trak(const VideoTrack& track) {
  const Bytes entry = VideoEntry(track.format, track.width, track.height, track.entryChildren);
  const Bytes stts = track.sttsWithoutEntries ? Box("stts", {Zeros(4), U32(0)})
                     : track.stts             ? Stts(track.stts->first, track.stts->second)
                                              : Bytes{};
  const Bytes stbl = Box("stbl", {Stsd(entry), stts, Stsz()});
  const Bytes mdhd = track.duration1 ? Mdhd1(track.mediaTimeScale) : Mdhd(track.mediaTimeScale);
  return Trak(track.duration1 ? Tkhd1(*track.duration1) : Tkhd(track.duration), track.edts,
              Box("mdia", {mdhd, Hdlr(track.handler), Box("minf", {Vmhd(), Dinf(), stbl})}));
}

// MP3: one frame of `length` bytes that starts with the header `word`.
struct Frame {
  std::uint32_t word;
  std::size_t length;
};
inline Bytes Frames(std::initializer_list<Frame> frames, std::size_t repeat = 1) {
  Bytes out;
  for (std::size_t i = 0; i < repeat; ++i) {
    for (const auto& frame : frames) {
      const Bytes header = U32(frame.word);
      out.insert(out.end(), header.begin(), header.end());
      out.resize(out.size() + frame.length - 4);
    }
  }
  return out;
}
// An ID3v2.3 tag of `size` bytes after its 10-byte header, with the given flags.
inline Bytes Id3v2(std::uint32_t size, int flags = 0) {
  return Cat({Text("ID3"), U8({3, 0, flags}),
              U8({static_cast<int>(size >> 21 & 0x7F), static_cast<int>(size >> 14 & 0x7F),
                  static_cast<int>(size >> 7 & 0x7F), static_cast<int>(size & 0x7F)}),
              Zeros(size)});
}

}  // namespace halyard::test::media
