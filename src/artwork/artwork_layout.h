// The ArtworkDB record layout: every field offset the library reads or writes, the header sizes
// the device's own software writes, by name. All integers are little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

namespace halyard::artwork {

namespace common {
inline constexpr std::size_t kHeaderLength = 4;
inline constexpr std::size_t kTotalLength = 8;  // lists: the number of children instead
inline constexpr std::uint32_t kMinHeader = 12;
}  // namespace common

namespace mhfd {
inline constexpr std::size_t kVersion = 0x10;     // 2 as written (a 1 makes the device drop it)
inline constexpr std::size_t kChildCount = 0x14;  // data sets
inline constexpr std::size_t kNextId = 0x1C;      // the id the next image gets
inline constexpr std::size_t kFlag30 = 0x30;      // byte, 2 as written
inline constexpr std::uint32_t kMinHeader = 0x20;
inline constexpr std::uint32_t kHeaderSize = 0x84;
inline constexpr std::uint32_t kValueVersion = 2;
inline constexpr std::uint32_t kValueChildCount = 3;
inline constexpr std::uint8_t kValueFlag30 = 2;
}  // namespace mhfd

namespace mhsd {
inline constexpr std::size_t kType = 0x0C;  // 16-bit
inline constexpr std::uint32_t kMinHeader = 0x10;
inline constexpr std::uint32_t kHeaderSize = 0x60;
inline constexpr std::uint16_t kImages = 1;
inline constexpr std::uint16_t kAlbums = 2;
inline constexpr std::uint16_t kFormats = 3;
}  // namespace mhsd

namespace list {
inline constexpr std::size_t kCount = 8;
inline constexpr std::uint32_t kHeaderSize = 0x5C;
}  // namespace list

namespace mhii {
inline constexpr std::size_t kChildCount = 0x0C;
inline constexpr std::size_t kId = 0x10;
inline constexpr std::size_t kSongId = 0x14;  // 64-bit: the dbid of the first track using it
inline constexpr std::size_t kSourceSize = 0x30;
inline constexpr std::uint32_t kMinHeader = 0x1C;  // through songId
inline constexpr std::uint32_t kHeaderSize = 0x98;
inline constexpr std::uint32_t kFirstId = 100;
}  // namespace mhii

namespace mhod {
inline constexpr std::size_t kType = 0x0C;          // 16-bit
inline constexpr std::size_t kPadding = 0x0F;       // byte: padding after a file name
inline constexpr std::size_t kNameLength = 0x18;    // file name: bytes of text
inline constexpr std::size_t kNameEncoding = 0x1C;  // byte: 2 UTF-16LE, else UTF-8
inline constexpr std::size_t kName = 0x24;
inline constexpr std::uint32_t kMinHeader = 0x10;
inline constexpr std::uint32_t kHeaderSize = 0x18;
inline constexpr std::uint16_t kThumbnail = 2;
inline constexpr std::uint16_t kFileName = 3;
inline constexpr std::uint16_t kFullSize = 5;
inline constexpr std::uint8_t kValueUtf16 = 2;
}  // namespace mhod

namespace mhni {
inline constexpr std::size_t kChildCount = 0x0C;
inline constexpr std::size_t kFormatId = 0x10;
inline constexpr std::size_t kOffset = 0x14;  // in its .ithmb file
inline constexpr std::size_t kSize = 0x18;
inline constexpr std::size_t kVerticalPadding = 0x1C;    // signed 16-bit
inline constexpr std::size_t kHorizontalPadding = 0x1E;  // signed 16-bit
inline constexpr std::size_t kHeight = 0x20;             // 16-bit
inline constexpr std::size_t kWidth = 0x22;              // 16-bit
inline constexpr std::size_t kSizeCopy = 0x28;           // the device's software repeats the size
inline constexpr std::uint32_t kMinHeader = 0x24;
inline constexpr std::uint32_t kHeaderSize = 0x4C;
}  // namespace mhni

namespace mhif {
inline constexpr std::size_t kFormatId = 0x10;
inline constexpr std::size_t kImageSize = 0x14;
inline constexpr std::uint32_t kMinHeader = 0x18;
inline constexpr std::uint32_t kHeaderSize = 0x7C;
}  // namespace mhif

}  // namespace halyard::artwork
