// Four-character codes in the two byte orders the media code meets.
#pragma once

#include <cstdint>

namespace halyard::media {

// A code as MediaInfo stores it: first character in the lowest byte ("MP3 " is 0x2033504D).
constexpr std::uint32_t InfoCode(const char (&text)[5]) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(text[0])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(text[1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(text[2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(text[3])) << 24;
}

// A box type as a big-endian read of the file yields it: first character in the highest byte.
constexpr std::uint32_t BoxType(const char (&text)[5]) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(text[0])) << 24 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(text[1])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(text[2])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(text[3]));
}

inline constexpr std::uint32_t kCodeMp3 = InfoCode("MP3 ");
inline constexpr std::uint32_t kCodeMp4 = InfoCode("MP4 ");
inline constexpr std::uint32_t kCodeM4a = InfoCode("M4A ");
inline constexpr std::uint32_t kCodeM4v = InfoCode("M4V ");
inline constexpr std::uint32_t kCodeAac = InfoCode("AAC ");
inline constexpr std::uint32_t kCodeXvid = InfoCode("XVID");
inline constexpr std::uint32_t kCodeH264 = InfoCode("H264");
inline constexpr std::uint32_t kCodeH263 = InfoCode("H263");

static_assert(kCodeMp3 == 0x2033504Du && kCodeAac == 0x20434141u);

}  // namespace halyard::media
