// ID3v1 and ID3v1.1: the 128 bytes at the end of an MP3 file that start with "TAG".
#pragma once

#include <cstddef>
#include <span>

#include "media/tags/tags.h"

namespace halyard::media {

inline constexpr std::size_t kId3v1Size = 128;

// True when `block` (the file's last 128 bytes) is an ID3v1 tag; its fields then fill `tags`.
// Texts are Latin-1, padded with zeros or spaces; a zero byte before a non-zero last byte of the
// comment makes that byte the track number (ID3v1.1).
bool ReadId3v1(std::span<const std::byte, kId3v1Size> block, Tags& tags);

}  // namespace halyard::media
