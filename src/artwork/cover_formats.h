// Which cover-art formats a device shows, and what a thumbnail of each looks like: from the
// device's SysInfoExtended `AlbumArt` list (or `AlbumArt2`) where it has one, else from the
// formats its ArtworkDB already lists, else from a table by model.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "artwork/artwork_db.h"
#include "device/model_table.h"

namespace halyard::artwork {

// PixelFormat codes, as their hex strings read.
inline constexpr std::uint32_t kRgb565Le = 0x4C353635;  // "L565"
inline constexpr std::uint32_t kRgb565Be = 0x42353635;  // "B565"

struct CoverFormat {
  std::uint32_t formatId = 0;
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  std::uint32_t pixelFormat = kRgb565Le;
  std::uint32_t backColor = 0;  // as the device states it (0xFFFFFFFF white, 0 black)
  // Each row's bytes are a multiple of this (2: no padding beyond the pixels).
  std::uint32_t rowAlignment = 2;

  // Pixels from the start of one row to the next.
  [[nodiscard]] std::uint32_t RowPixels() const;
  // Bytes of one slot in the .ithmb file.
  [[nodiscard]] std::uint32_t SlotBytes() const;
  friend bool operator==(const CoverFormat&, const CoverFormat&) = default;
};

// The `AlbumArt` entries of a SysInfoExtended file, else its `AlbumArt2` entries, in file order;
// entries without a format id or a size are left out. Empty when it has neither list.
[[nodiscard]] std::vector<CoverFormat> ReadAlbumArt(std::span<const std::byte> xml);

// The formats of a family and generation as the devices of each state them; `line` tells the
// colour-screen full-size iPods of the 4th generation from the others. Empty for models without
// cover art.
[[nodiscard]] std::vector<CoverFormat> TableFormats(device::Family family, std::uint32_t generation,
                                                    std::string_view line);

// A format known to the table by its id alone (what an ArtworkDB's format list gives).
[[nodiscard]] std::optional<CoverFormat> KnownFormat(std::uint32_t formatId);

// The formats to write: `albumArt` when it holds an RGB565 format; else the formats `existing`
// lists that the library can size (from the table, else from an image already in that format);
// else `table`. Only RGB565 formats are kept.
[[nodiscard]] std::vector<CoverFormat> ChooseFormats(const std::vector<CoverFormat>& albumArt,
                                                     const ArtworkDb* existing,
                                                     const std::vector<CoverFormat>& table);

}  // namespace halyard::artwork
