// The codes MediaInfo carries for file types and codecs: first character in the lowest byte.
#pragma once

#include <cstdint>

#include "text/four_cc.h"

namespace halyard::media {

inline constexpr std::uint32_t kCodeMp3 = FourCc("MP3 ", ByteOrder::LittleEndian);
inline constexpr std::uint32_t kCodeMp4 = FourCc("MP4 ", ByteOrder::LittleEndian);
inline constexpr std::uint32_t kCodeM4a = FourCc("M4A ", ByteOrder::LittleEndian);
inline constexpr std::uint32_t kCodeM4v = FourCc("M4V ", ByteOrder::LittleEndian);
inline constexpr std::uint32_t kCodeAac = FourCc("AAC ", ByteOrder::LittleEndian);
inline constexpr std::uint32_t kCodeXvid = FourCc("XVID", ByteOrder::LittleEndian);
inline constexpr std::uint32_t kCodeH264 = FourCc("H264", ByteOrder::LittleEndian);
inline constexpr std::uint32_t kCodeH263 = FourCc("H263", ByteOrder::LittleEndian);

static_assert(kCodeMp3 == 0x2033504Du && kCodeAac == 0x20434141u);

}  // namespace halyard::media
