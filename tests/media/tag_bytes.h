// Building tags byte by byte for the tag reader tests: ID3v2 frames and tags, ID3v1 blocks, the
// Xing/Info frame, MP4 metadata items, and the expected record of a test case.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "Qo_Halyard.h"
#include "media_bytes.h"
#include "text/utf8.h"

namespace halyard::test::media {

// MPEG 1 Layer III, 128 kbit/s, 44.1 kHz, stereo: 417-byte frames of 1152 samples.
inline constexpr std::uint32_t kFrame128 = 0xFFFB9000;
inline constexpr std::size_t kFrame128Length = 417;

inline Bytes AudioFrames(std::size_t count) {
  return Frames({{kFrame128, kFrame128Length}}, count);
}

inline Bytes SynchSafe(std::uint32_t value) {
  return U8({static_cast<int>(value >> 21 & 0x7F), static_cast<int>(value >> 14 & 0x7F),
             static_cast<int>(value >> 7 & 0x7F), static_cast<int>(value & 0x7F)});
}

// Text frame payloads in each ID3v2 encoding.
inline Bytes Latin1(std::string_view text) {
  return Cat({U8({0}), Text(text)});
}
inline Bytes Utf8(std::string_view text) {
  return Cat({U8({3}), Text(text)});
}
inline Bytes Utf16Units(std::u16string_view text, bool bigEndian) {
  Bytes out;
  for (const char16_t unit : text) {
    const auto high = std::byte(unit >> 8);
    const auto low = std::byte(unit & 0xFF);
    out.push_back(bigEndian ? high : low);
    out.push_back(bigEndian ? low : high);
  }
  return out;
}
inline Bytes Utf16Bom(std::u16string_view text, bool bigEndian = false) {
  return Cat(
      {U8({1}), bigEndian ? U8({0xFE, 0xFF}) : U8({0xFF, 0xFE}), Utf16Units(text, bigEndian)});
}
inline Bytes Utf16Be(std::u16string_view text) {
  return Cat({U8({2}), Utf16Units(text, true)});
}
// COMM: encoding, language, terminated description, text (Latin-1).
inline Bytes CommentLatin1(std::string_view description, std::string_view text) {
  return Cat({U8({0}), Text("eng"), Text(description), U8({0}), Text(text)});
}

// A frame of version 2 (3-character id, 24-bit size), 3 (plain size) or 4 (synch-safe size,
// or plain when `plainSize`).
inline Bytes Id3Frame(int version, std::string_view id, const Bytes& data, int flags = 0,
                      bool plainSize = false) {
  const auto size = static_cast<std::uint32_t>(data.size());
  if (version == 2) {
    return Cat({Text(id),
                U8({static_cast<int>(size >> 16 & 0xFF), static_cast<int>(size >> 8 & 0xFF),
                    static_cast<int>(size & 0xFF)}),
                data});
  }
  const Bytes sizeField = version == 4 && !plainSize ? SynchSafe(size) : U32(size);
  return Cat({Text(id), sizeField, U16(static_cast<std::uint16_t>(flags)), data});
}

// Header and `body` (frames, maybe padding); with the 2.4 footer flag (0x10) the footer too.
inline Bytes Id3Tag(int version, int flags, const Bytes& body) {
  const auto size = static_cast<std::uint32_t>(body.size());
  const Bytes header = Cat({Text("ID3"), U8({version, 0, flags}), SynchSafe(size)});
  if ((flags & 0x10) == 0) return Cat({header, body});
  return Cat({header, body, Text("3DI"), U8({version, 0, flags}), SynchSafe(size)});
}

// Unsynchronisation: a zero after every 0xFF that a byte of 0xE0 or more, a zero or the end
// follows.
inline Bytes Unsynchronise(const Bytes& bytes) {
  Bytes out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    out.push_back(bytes[i]);
    if (bytes[i] == std::byte{0xFF} &&
        (i + 1 == bytes.size() || static_cast<int>(bytes[i + 1]) >= 0xE0 ||
         bytes[i + 1] == std::byte{0})) {
      out.push_back(std::byte{0});
    }
  }
  return out;
}

// ID3v1: 30-byte texts, 4-byte year, comment (ID3v1.1: 28 bytes, a zero, the track), genre.
inline Bytes Id3v1(std::string_view title, std::string_view artist, std::string_view album,
                   std::string_view year, std::string_view comment, int track, int genre) {
  auto field = [](std::string_view text, std::size_t length) {
    Bytes out = Text(text.substr(0, length));
    out.resize(length);
    return out;
  };
  Bytes commentField = field(comment, 30);
  if (track != 0) {
    commentField[28] = std::byte{0};
    commentField[29] = std::byte(track);
  }
  return Cat({Text("TAG"), field(title, 30), field(artist, 30), field(album, 30), field(year, 4),
              commentField, U8({genre})});
}

// A first frame of 417 bytes holding an Info (or Xing) tag with `frames` when given, and
// LAME's extension with `delay` and `padding` when `lame`.
inline Bytes InfoFrame(std::string_view tag, std::optional<std::uint32_t> frames, bool lame,
                       std::uint32_t delay = 0, std::uint32_t padding = 0) {
  Bytes body = Cat({U32(kFrame128), Zeros(32), Text(tag), U32(frames ? 1u : 0u)});
  if (frames) body = Cat({body, U32(*frames)});
  if (lame) {
    body =
        Cat({body, Text("LAME3.100"), Zeros(12),
             U8({static_cast<int>(delay >> 4), static_cast<int>((delay & 0xF) << 4 | padding >> 8),
                 static_cast<int>(padding & 0xFF)})});
  }
  body.resize(kFrame128Length);
  return body;
}

// An MP4 metadata item whose first data box has `type` (1 UTF-8, 2 UTF-16, 0 and 21 numbers).
inline Bytes Item(std::string_view name, std::uint32_t type, const Bytes& value) {
  return Box(name, {Box("data", {U32(type), U32(0), value})});
}
inline Bytes TextItem(std::string_view name, std::string_view text) {
  return Item(name, 1, Text(text));
}
inline Bytes PairItem(std::string_view name, int number, int count) {
  return Item(name, 0,
              Cat({U16(0), U16(static_cast<std::uint16_t>(number)),
                   U16(static_cast<std::uint16_t>(count)), U16(0)}));
}
inline Bytes FreeFormItem(std::string_view name, std::string_view text) {
  return Box("----",
             {Box("mean", {U32(0), Text("com.apple.iTunes")}), Box("name", {U32(0), Text(name)}),
              Box("data", {U32(1), U32(0), Text(text)})});
}
// moov/udta/meta/ilst holding `items`.
inline Bytes Udta(const Bytes& items) {
  return Box("udta", {Box("meta", {U32(0), Hdlr("mdir"), Box("ilst", {items})})});
}
// An AAC file (one audio track of `mediaDuration` samples at 44.1 kHz) with `udta` in its moov.
// With `editMs`, the track has an edit that plays that many milliseconds from sample 2112 on.
inline Bytes Mp4Audio(const Bytes& udta, std::uint32_t mediaDuration = 44100,
                      std::uint32_t editMs = 0) {
  AudioTrack track;
  track.mediaDuration = mediaDuration;
  track.edts = editMs != 0;
  track.editDuration = editMs;
  track.editMediaTime = 2112;
  return Cat({Ftyp(), Box("moov", {Mvhd(1000, 1000), Trak(track), udta}), Mdat(64)});
}

// The record a case expects; fields left out are expected empty or 0.
struct WantTags {
  std::u16string title, artist, albumArtist, album, genre, composer, comment;
  std::u16string sortTitle, sortArtist, sortAlbum;
  std::int32_t year = 0, trackNumber = 0, trackCount = 0, discNumber = 0, discCount = 0, bpm = 0;
  std::uint32_t compilation = 0;
};

inline std::u16string Field(const QoChar (&field)[256]) {
  std::u16string text;
  for (const QoChar unit : field) {
    if (unit == 0) break;
    text.push_back(static_cast<char16_t>(unit));
  }
  return text;
}

inline void ExpectTags(const MediaTags& tags, const WantTags& want) {
  EXPECT_EQ(ToUtf8(Field(tags.title)), ToUtf8(want.title)) << "title";
  EXPECT_EQ(ToUtf8(Field(tags.artist)), ToUtf8(want.artist)) << "artist";
  EXPECT_EQ(ToUtf8(Field(tags.albumArtist)), ToUtf8(want.albumArtist)) << "albumArtist";
  EXPECT_EQ(ToUtf8(Field(tags.album)), ToUtf8(want.album)) << "album";
  EXPECT_EQ(ToUtf8(Field(tags.genre)), ToUtf8(want.genre)) << "genre";
  EXPECT_EQ(ToUtf8(Field(tags.composer)), ToUtf8(want.composer)) << "composer";
  EXPECT_EQ(ToUtf8(Field(tags.comment)), ToUtf8(want.comment)) << "comment";
  EXPECT_EQ(ToUtf8(Field(tags.sortTitle)), ToUtf8(want.sortTitle)) << "sortTitle";
  EXPECT_EQ(ToUtf8(Field(tags.sortArtist)), ToUtf8(want.sortArtist)) << "sortArtist";
  EXPECT_EQ(ToUtf8(Field(tags.sortAlbum)), ToUtf8(want.sortAlbum)) << "sortAlbum";
  EXPECT_EQ(tags.year, want.year) << "year";
  EXPECT_EQ(tags.trackNumber, want.trackNumber) << "trackNumber";
  EXPECT_EQ(tags.trackCount, want.trackCount) << "trackCount";
  EXPECT_EQ(tags.discNumber, want.discNumber) << "discNumber";
  EXPECT_EQ(tags.discCount, want.discCount) << "discCount";
  EXPECT_EQ(tags.bpm, want.bpm) << "bpm";
  EXPECT_EQ(tags.compilation, want.compilation) << "compilation";
}

}  // namespace halyard::test::media
