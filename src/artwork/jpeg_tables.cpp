#include "artwork/jpeg_tables.h"

#include <algorithm>
#include <cstdint>

namespace halyard::artwork {

namespace {

constexpr std::uint8_t kMarker = 0xFF;
constexpr std::uint8_t kDefineHuffmanTable = 0xC4;
constexpr int kMostCodes = 256;

// The segment's bytes as the decoder reads them: 0 past the end.
class Reader {
 public:
  Reader(std::span<const std::byte> bytes, std::size_t position)
      : bytes_(bytes), position_(position) {}
  int Byte() {
    ++read_;
    return position_ < bytes_.size() ? static_cast<int>(bytes_[position_++]) : 0;
  }
  void Skip(int count) { position_ += static_cast<std::size_t>(count); }
  std::size_t Read() const { return read_; }

 private:
  std::span<const std::byte> bytes_;
  std::size_t position_;
  std::size_t read_ = 0;
};

// The segment after the marker at `position`: its length, then tables of a class and number
// byte, 16 counts and as many values as they add up to. `budget` is what is left of the bytes
// the whole check may read.
bool SegmentFits(std::span<const std::byte> jpeg, std::size_t position, std::size_t& budget) {
  Reader reader(jpeg, position);
  struct Charge {
    Reader& reader;
    std::size_t& budget;
    ~Charge() { budget -= std::min(budget, reader.Read()); }
  } charge{reader, budget};
  const int high = reader.Byte();
  int left = (high << 8 | reader.Byte()) - 2;
  while (left > 0) {
    if (reader.Read() > budget) return false;
    const int classAndNumber = reader.Byte();
    if (classAndNumber >> 4 > 1 || (classAndNumber & 15) > 3) return true;  // the decoder stops
    int codes = 0;
    for (int length = 0; length < 16; ++length) codes += reader.Byte();
    if (codes > kMostCodes) return false;
    reader.Skip(codes);
    left -= 17 + codes;
  }
  return true;
}

}  // namespace

bool JpegHuffmanTablesFit(std::span<const std::byte> jpeg) {
  // Segments may overlap, a table's values holding further markers: what is read is bounded,
  // far beyond what any picture's tables take, so that no file makes the check slow.
  std::size_t budget = jpeg.size() + (std::size_t{1} << 20);
  for (std::size_t i = 0; i < jpeg.size(); ++i) {
    if (static_cast<std::uint8_t>(jpeg[i]) != kMarker) continue;
    std::size_t next = i + 1;
    while (next < jpeg.size() && static_cast<std::uint8_t>(jpeg[next]) == kMarker) ++next;
    if (next < jpeg.size() && static_cast<std::uint8_t>(jpeg[next]) == kDefineHuffmanTable &&
        !SegmentFits(jpeg, next + 1, budget)) {
      return false;
    }
    i = next - 1;
  }
  return true;
}

}  // namespace halyard::artwork
