#include "support/picture_files.h"

#include <algorithm>
#include <array>

namespace halyard::test {

namespace {

void Put8(PictureBytes& out, std::uint32_t value) {
  out.push_back(static_cast<std::byte>(value & 0xFF));
}

void PutLittle(PictureBytes& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) Put8(out, value >> (8 * i));
}

void PutBig(PictureBytes& out, std::uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) Put8(out, value >> (8 * i));
}

std::uint32_t Crc32(const PictureBytes& bytes, std::size_t from) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = from; i < bytes.size(); ++i) {
    crc ^= static_cast<std::uint32_t>(bytes[i]);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

std::uint32_t Adler32(const PictureBytes& bytes) {
  std::uint32_t a = 1;
  std::uint32_t b = 0;
  for (const std::byte value : bytes) {
    a = (a + static_cast<std::uint32_t>(value)) % 65521;
    b = (b + a) % 65521;
  }
  return b << 16 | a;
}

void PutChunk(PictureBytes& png, const char (&type)[5], const PictureBytes& data) {
  PutBig(png, static_cast<std::uint32_t>(data.size()), 4);
  const std::size_t start = png.size();
  for (int i = 0; i < 4; ++i) Put8(png, static_cast<std::uint8_t>(type[i]));
  png.insert(png.end(), data.begin(), data.end());
  PutBig(png, Crc32(png, start), 4);
}

PictureBytes PngOf(std::uint32_t width, std::uint32_t height, std::uint32_t colourType,
                   const PictureBytes& zlib) {
  PictureBytes png = {std::byte{0x89}, std::byte{'P'},  std::byte{'N'},  std::byte{'G'},
                      std::byte{0x0D}, std::byte{0x0A}, std::byte{0x1A}, std::byte{0x0A}};
  PictureBytes header;
  PutBig(header, width, 4);
  PutBig(header, height, 4);
  Put8(header, 8);  // bits a sample
  Put8(header, colourType);
  PutBig(header, 0, 3);  // deflate, adaptive filtering, no interlace
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", zlib);
  PutChunk(png, "IEND", {});
  return png;
}

// Deflate's bits go out lowest first; a Huffman code's bits go out from its highest.
class BitWriter {
 public:
  void Bits(std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) Bit((value >> i) & 1u);
  }
  void Code(std::uint32_t code, int length) {
    for (int i = length - 1; i >= 0; --i) Bit((code >> i) & 1u);
  }
  PictureBytes Finish() {
    if (used_ != 0) out_.push_back(static_cast<std::byte>(current_));
    return std::move(out_);
  }

 private:
  void Bit(std::uint32_t bit) {
    current_ |= bit << used_;
    if (++used_ == 8) {
      out_.push_back(static_cast<std::byte>(current_));
      current_ = 0;
      used_ = 0;
    }
  }
  PictureBytes out_;
  std::uint32_t current_ = 0;
  int used_ = 0;
};

}  // namespace

Picture SolidPicture(std::uint32_t width, std::uint32_t height,
                     const std::vector<std::uint8_t>& pixel) {
  Picture picture;
  picture.width = width;
  picture.height = height;
  picture.channels = static_cast<std::uint32_t>(pixel.size());
  for (std::uint32_t i = 0; i < width * height; ++i) {
    picture.samples.insert(picture.samples.end(), pixel.begin(), pixel.end());
  }
  return picture;
}

Picture PatternPicture(std::uint32_t width, std::uint32_t height, std::uint32_t channels) {
  Picture picture;
  picture.width = width;
  picture.height = height;
  picture.channels = channels;
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      for (std::uint32_t c = 0; c < channels; ++c) {
        picture.samples.push_back(static_cast<std::uint8_t>((x * 37 + y * 101 + c * 59) % 256));
      }
    }
  }
  return picture;
}

PictureBytes EncodeBmp(const Picture& picture, bool topDown) {
  const std::uint32_t bits = picture.channels * 8;
  const std::uint32_t rowBytes = (picture.width * picture.channels + 3) / 4 * 4;
  const std::uint32_t dataOffset = 14 + 40;
  PictureBytes bmp;
  Put8(bmp, 'B');
  Put8(bmp, 'M');
  PutLittle(bmp, dataOffset + rowBytes * picture.height, 4);
  PutLittle(bmp, 0, 4);
  PutLittle(bmp, dataOffset, 4);
  PutLittle(bmp, 40, 4);
  PutLittle(bmp, picture.width, 4);
  PutLittle(bmp, topDown ? 0u - picture.height : picture.height, 4);
  PutLittle(bmp, 1, 2);  // planes
  PutLittle(bmp, bits, 2);
  PutLittle(bmp, 0, 4);  // no compression
  PutLittle(bmp, rowBytes * picture.height, 4);
  PutLittle(bmp, 2835, 4);
  PutLittle(bmp, 2835, 4);
  PutLittle(bmp, 0, 4);
  PutLittle(bmp, 0, 4);
  for (std::uint32_t r = 0; r < picture.height; ++r) {
    const std::uint32_t y = topDown ? r : picture.height - 1 - r;
    const std::uint8_t* row = picture.samples.data() + y * picture.width * picture.channels;
    for (std::uint32_t x = 0; x < picture.width; ++x) {
      const std::uint8_t* pixel = row + x * picture.channels;
      Put8(bmp, pixel[2]);  // blue, green, red (, alpha)
      Put8(bmp, pixel[1]);
      Put8(bmp, pixel[0]);
      if (picture.channels == 4) Put8(bmp, pixel[3]);
    }
    for (std::uint32_t pad = picture.width * picture.channels; pad < rowBytes; ++pad) Put8(bmp, 0);
  }
  return bmp;
}

PictureBytes EncodePng(const Picture& picture) {
  constexpr std::array<std::uint32_t, 5> kColourType = {0, 0, 4, 2, 6};
  PictureBytes raw;
  const std::size_t rowLength = std::size_t{picture.width} * picture.channels;
  for (std::uint32_t y = 0; y < picture.height; ++y) {
    Put8(raw, 0);  // no filter
    for (std::size_t i = 0; i < rowLength; ++i) Put8(raw, picture.samples[y * rowLength + i]);
  }
  PictureBytes zlib = {std::byte{0x78}, std::byte{0x01}};
  std::size_t position = 0;
  do {
    const std::size_t length = std::min<std::size_t>(raw.size() - position, 65535);
    Put8(zlib, position + length == raw.size() ? 1 : 0);  // stored, final or not
    PutLittle(zlib, static_cast<std::uint32_t>(length), 2);
    PutLittle(zlib, static_cast<std::uint32_t>(~length & 0xFFFF), 2);
    zlib.insert(zlib.end(), raw.begin() + static_cast<std::ptrdiff_t>(position),
                raw.begin() + static_cast<std::ptrdiff_t>(position + length));
    position += length;
  } while (position < raw.size());
  PutBig(zlib, Adler32(raw), 4);
  return PngOf(picture.width, picture.height, kColourType[picture.channels], zlib);
}

PictureBytes WithPngSize(PictureBytes png, std::uint32_t width, std::uint32_t height) {
  PictureBytes header;
  PutBig(header, width, 4);
  PutBig(header, height, 4);
  std::copy(header.begin(), header.end(), png.begin() + 16);
  PictureBytes crcInput(png.begin() + 12, png.begin() + 29);
  PictureBytes crc;
  PutBig(crc, Crc32(crcInput, 0), 4);
  std::copy(crc.begin(), crc.end(), png.begin() + 29);
  return png;
}

PictureBytes InflatingPng(std::size_t inflated) {
  // One block of fixed codes: a literal 0, then copies of 258 bytes at distance 1.
  BitWriter bits;
  bits.Bits(1, 1);     // final
  bits.Bits(1, 2);     // fixed codes
  bits.Code(0x30, 8);  // literal 0
  for (std::size_t made = 1; made + 258 <= inflated; made += 258) {
    bits.Code(0xC5, 8);  // length 258 (code 285)
    bits.Code(0, 5);     // distance 1
  }
  bits.Code(0, 7);  // end of block
  PictureBytes zlib = {std::byte{0x78}, std::byte{0x01}};
  const PictureBytes data = bits.Finish();
  zlib.insert(zlib.end(), data.begin(), data.end());
  PutBig(zlib, 0, 4);  // the checksum is not what this picture is about
  return PngOf(1, 1, 0, zlib);
}

PictureBytes JpegHeaderOnly(std::uint16_t width, std::uint16_t height) {
  PictureBytes jpeg;
  for (const std::uint32_t b : {0xFFu, 0xD8u, 0xFFu, 0xE0u}) Put8(jpeg, b);
  PutBig(jpeg, 16, 2);
  for (const char c : {'J', 'F', 'I', 'F', '\0'}) Put8(jpeg, static_cast<std::uint8_t>(c));
  for (const std::uint32_t b : {1u, 1u, 0u, 0u, 1u, 0u, 1u, 0u, 0u}) Put8(jpeg, b);
  for (const std::uint32_t b : {0xFFu, 0xC0u}) Put8(jpeg, b);
  PutBig(jpeg, 11, 2);
  Put8(jpeg, 8);
  PutBig(jpeg, height, 2);
  PutBig(jpeg, width, 2);
  Put8(jpeg, 1);  // one component: id 1, sampling 1x1, table 0
  for (const std::uint32_t b : {1u, 0x11u, 0u}) Put8(jpeg, b);
  return jpeg;
}

}  // namespace halyard::test
