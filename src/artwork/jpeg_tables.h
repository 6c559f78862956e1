// A check of a JPEG's Huffman tables before the decoder builds them: the decoder (stb_image 2.27)
// fills fixed arrays of 256 codes from each table's counts without checking that the counts add
// up to no more, so a table stating more would have it write past them.
#pragma once

#include <cstddef>
#include <span>

namespace halyard::artwork {

// False when any table the decoder could read from `jpeg` states more than 256 codes. Every
// place where a DHT marker (0xFF, fill bytes, 0xC4) stands is read as a DHT segment, table by
// table as the decoder walks one (bytes past the end reading as 0): the decoder finds markers by
// their bytes, inside scans and after damaged segments too, and a byte pattern it never reaches
// costs at most the refusal of a picture. A file whose candidate segments would take more than
// its own size and 1 MiB to read is refused too.
[[nodiscard]] bool JpegHuffmanTablesFit(std::span<const std::byte> jpeg);

}  // namespace halyard::artwork
