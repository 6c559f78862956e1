// ID3v2.2, 2.3 and 2.4 tags: the header that says how long a tag is, and the frames that the
// track's texts and numbers come from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "media/embedded_picture.h"
#include "media/tags/tags.h"

namespace halyard::media {

inline constexpr std::size_t kId3v2HeaderSize = 10;

struct Id3v2Header {
  std::uint8_t version = 0;  // 2, 3 or 4
  std::uint8_t flags = 0;
  std::uint32_t size = 0;  // of what follows the header, footer excluded
  // Header, frames and the footer that 2.4 tags may carry: the bytes the tag takes in the file.
  [[nodiscard]] std::uint32_t TotalSize() const;
};

// The header in `bytes` ("ID3" at the start, or "3DI" for a 2.4 footer, which repeats it);
// nothing when it is neither or its version is not 2, 3 or 4.
[[nodiscard]] std::optional<Id3v2Header> ParseId3v2Header(
    std::span<const std::byte, kId3v2HeaderSize> bytes, bool footer = false);

// Reads the frames of the whole tag in `tag` (header first; what the file cut short is simply
// missing) into `tags`. The first frame of each kind counts; a frame that is damaged, compressed
// or encrypted is passed over, and the walk ends where the frames stop making sense.
void ReadId3v2(std::span<const std::byte> tag, Tags& tags);

// The picture of the whole tag in `tag`, walked as ReadId3v2 walks it: the first front cover
// (APIC, or PIC in 2.2, of picture type 3), else the first picture of any type. Nothing when the
// tag holds none. Bytes beyond `limit` are not copied (see EmbeddedPicture).
[[nodiscard]] std::optional<EmbeddedPicture> ReadId3v2Picture(std::span<const std::byte> tag,
                                                              std::size_t limit);

}  // namespace halyard::media
