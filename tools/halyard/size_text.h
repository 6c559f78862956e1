// Sizes as a person reads them: "512 bytes", "23.9 KiB", "1004 KiB", "2.9 MiB".
#pragma once

#include <cstdint>
#include <string>

namespace halyard::tool {

// Which way a size is rounded to what is shown: a file's size up and a device's room down, so
// that a file that does not fit never shows as smaller than the room it did not fit into.
enum class Rounding : std::uint8_t { kDown, kUp };

// Bytes below 1 KiB; else the largest binary unit the size reaches, with one decimal below 10.
std::string SizeText(std::uint64_t bytes, Rounding rounding);

}  // namespace halyard::tool
