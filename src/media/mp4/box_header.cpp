#include "media/mp4/box_header.h"

#include <array>
#include <cstddef>
#include <span>

#include "media/big_endian.h"

namespace halyard::media::mp4 {

BoxHeader ReadBoxHeader(FileEx& file) {
  BoxHeader header;
  header.start = file.Tell();
  std::array<std::byte, 16> bytes{};
  const std::span<std::byte> all(bytes);
  header.delivered = file.Read(all.first(8));
  const auto size = static_cast<std::uint32_t>(BigEndian(all.first(4)));
  header.type = static_cast<std::uint32_t>(BigEndian(all.subspan(4, 4)));
  header.size = size;
  header.toEnd = size == 0;
  if (size == 1) {
    header.headerSize = 16;
    header.delivered += file.Read(all.subspan(8, 8));
    header.size = BigEndian(all.subspan(8, 8));
  }
  return header;
}

}  // namespace halyard::media::mp4
