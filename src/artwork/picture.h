// A decoded picture, what the readers of pictures refuse and why, and the bounds they hold every
// input to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace halyard::artwork {

// The largest picture read: wider or higher is refused from its header, before any decoding.
inline constexpr std::uint32_t kMaxPictureSide = 8192;
// The largest encoded picture read, a file's or an embedded one's.
inline constexpr std::size_t kMaxPictureBytes = 32u * 1024 * 1024;

// 8-bit samples, rows top to bottom, each pixel `channels` samples: 1 grey, 2 grey and alpha,
// 3 red green blue, 4 red green blue alpha (alpha 0 transparent).
struct Picture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t channels = 0;
  std::vector<std::uint8_t> samples;
};

enum class PictureFault : std::uint8_t {
  Unreadable,  // the file does not open or does not read whole
  NoPicture,   // not a JPEG, PNG or BMP, nor a media file holding one
  TooLarge,    // wider or higher than kMaxPictureSide, or longer than kMaxPictureBytes
  Damaged,     // its header reads but its pixels do not (cut short, corrupt)
  NoMemory,    // the pixels would not fit in memory
};

// A picture, or why there is none.
struct PictureReading {
  std::optional<Picture> picture;
  PictureFault fault = PictureFault::NoPicture;  // when there is no picture
  // The bytes of the encoded picture (a file's, or what a tag holds), which the device's
  // databases record beside the thumbnails.
  std::uint64_t encodedBytes = 0;
};

// A short English name of `fault` for log lines.
[[nodiscard]] const char* PictureFaultName(PictureFault fault);

}  // namespace halyard::artwork
