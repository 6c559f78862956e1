// Decoding a JPEG, PNG or BMP held in memory into 8-bit samples. Every build (the Linux library
// and both Windows DLLs) decodes with the same code and the same settings, so that one file
// gives the same pixels everywhere.
#pragma once

#include <cstddef>
#include <span>

#include "artwork/picture.h"

namespace halyard::artwork {

// The picture encoded in `bytes`. Longer than kMaxPictureBytes, or a header stating a side
// beyond kMaxPictureSide, is refused as TooLarge before anything is decoded; data that is no
// JPEG, PNG or BMP is NoPicture; a header that does not read, or pixels that do not, Damaged.
// Grey pictures keep one channel (two with alpha), colour ones three (four with alpha).
[[nodiscard]] PictureReading DecodePicture(std::span<const std::byte> bytes);

}  // namespace halyard::artwork
