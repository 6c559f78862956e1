// The lossless model of a device's cover-art database (iPod_Control\Artwork\ArtworkDB): the whole
// file as a tree of records, each keeping its own bytes, so that whatever the library does not
// change is written back exactly.
//
// How the tree looks
//   mhfd (Kind::File)              children: its data sets (count at 0x14)
//     mhsd (Kind::DataSet)         one child: its list, or a Leaf body when it holds no list
//       mhli/mhla/mhlf (Kind::List)  children (count at 8): images, or Leaf records of any tag
//         mhii (Kind::Image)       children (count at 0x0C): its mhod records
//           mhod type 2 or 5 (Kind::Container)  one child: the thumbnail
//             mhni (Kind::Thumbnail)  children (count at 0x0C): its mhod records (Leaf)
//   Kind::Leaf                     a record kept whole (mhif, mhba, file names, unknown tags)
//
// Every record keeps `header` (its headerLength bytes, unknown fields and all; a Leaf: all its
// bytes) and `tail` (bytes inside its length after its last counted child). Bytes after the
// mhfd's own length are kept as the file's `trailer`. Serialize recomputes from the tree, and only
// from it, the total lengths and counts named above; every other byte comes from `header`.
//
// ParseArtworkDb is pure and bounded: it refuses (a damaged file) any record whose tag is not the
// one its place calls for, whose header is too short for the fields read or longer than the
// record, that does not lie inside its parent, and any count its records do not fill.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "text/four_cc.h"

namespace halyard::artwork {

using Bytes = std::vector<std::byte>;

namespace tag {
inline constexpr std::uint32_t kMhfd = FourCc("mhfd", ByteOrder::LittleEndian);
inline constexpr std::uint32_t kMhsd = FourCc("mhsd", ByteOrder::LittleEndian);
inline constexpr std::uint32_t kMhli = FourCc("mhli", ByteOrder::LittleEndian);
inline constexpr std::uint32_t kMhla = FourCc("mhla", ByteOrder::LittleEndian);
inline constexpr std::uint32_t kMhlf = FourCc("mhlf", ByteOrder::LittleEndian);
inline constexpr std::uint32_t kMhii = FourCc("mhii", ByteOrder::LittleEndian);
inline constexpr std::uint32_t kMhod = FourCc("mhod", ByteOrder::LittleEndian);
inline constexpr std::uint32_t kMhni = FourCc("mhni", ByteOrder::LittleEndian);
inline constexpr std::uint32_t kMhif = FourCc("mhif", ByteOrder::LittleEndian);
}  // namespace tag

enum class Kind : std::uint8_t {
  File,       // mhfd
  DataSet,    // mhsd
  List,       // mhli, mhla, mhlf
  Image,      // mhii
  Container,  // mhod of type 2 or 5, holding one mhni
  Thumbnail,  // mhni
  Leaf,       // kept whole
};

struct Record {
  Kind kind = Kind::Leaf;
  Bytes header;
  std::vector<Record> children;
  Bytes tail;

  [[nodiscard]] std::uint32_t tag() const;
  // Little-endian fields of `header`; none past its end.
  [[nodiscard]] std::optional<std::uint16_t> U16(std::size_t offset) const;
  [[nodiscard]] std::optional<std::uint32_t> U32(std::size_t offset) const;
  [[nodiscard]] std::optional<std::uint64_t> U64(std::size_t offset) const;
  // Stores into `header`; false (nothing stored) when the field lies past its end.
  bool SetU8(std::size_t offset, std::uint8_t value);
  bool SetU16(std::size_t offset, std::uint16_t value);
  bool SetU32(std::size_t offset, std::uint32_t value);
  bool SetU64(std::size_t offset, std::uint64_t value);

  [[nodiscard]] std::size_t SerializedSize() const;
};

struct ArtworkDb {
  Record root;    // Kind::File
  Bytes trailer;  // after the mhfd's own length
};

// The model of `image`; none when it is damaged (above).
[[nodiscard]] std::optional<ArtworkDb> ParseArtworkDb(std::span<const std::byte> image);

// The file for `db`, lengths and counts recomputed; none when a header is too short for a field
// that must be written or a record would reach 4 GiB.
[[nodiscard]] std::optional<Bytes> Serialize(const ArtworkDb& db);

// A zeroed record of `kind` with `tag` and its header length set.
[[nodiscard]] Record MakeRecord(Kind kind, std::uint32_t tag, std::uint32_t headerLength);

}  // namespace halyard::artwork
