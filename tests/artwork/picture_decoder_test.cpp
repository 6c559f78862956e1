// Decoding pictures from memory: exact samples for BMP and PNG of every channel layout, the
// same pixels from the committed JPEGs in every build, and every refusal decided from the
// header or the data's length before decoding (or, for data that lies, while decoding).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "artwork/jpeg_tables.h"
#include "artwork/picture_decoder.h"
#include "artwork/picture_header.h"
#include "support/picture_files.h"
#include "support/test_data.h"

namespace halyard::test::artwork {
namespace {

using Bytes = PictureBytes;

using halyard::artwork::DecodePicture;
using halyard::artwork::kMaxPictureBytes;
using halyard::artwork::PictureFault;
using halyard::artwork::PictureReading;

// FNV-1a over the samples: a digest of what a decode gave.
std::uint64_t Digest(const Picture& picture) {
  std::uint64_t hash = 0xCBF29CE484222325u;
  for (const std::uint8_t sample : picture.samples) hash = (hash ^ sample) * 0x100000001B3u;
  return hash;
}

TEST(PictureDecoder, LosslessFilesGiveTheirExactSamples) {
  struct Case {
    const char* name;
    Bytes bytes;
    Picture want;
  };
  const Picture rgb = PatternPicture(7, 5, 3);  // rows of 21 bytes: BMP pads each to 24
  const Picture rgba = PatternPicture(6, 4, 4);
  const Picture grey = PatternPicture(9, 3, 1);
  const Picture greyAlpha = PatternPicture(3, 9, 2);
  const Case cases[] = {
      {"BMP 24-bit bottom-up", EncodeBmp(rgb), rgb},
      {"BMP 24-bit top-down", EncodeBmp(rgb, true), rgb},
      {"BMP 32-bit", EncodeBmp(rgba), rgba},
      {"PNG RGB", EncodePng(rgb), rgb},
      {"PNG RGBA", EncodePng(rgba), rgba},
      {"PNG grey", EncodePng(grey), grey},
      {"PNG grey and alpha", EncodePng(greyAlpha), greyAlpha},
      {"PNG 1 x 1", EncodePng(SolidPicture(1, 1, {1, 2, 3})), SolidPicture(1, 1, {1, 2, 3})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PictureReading reading = DecodePicture(c.bytes);
    ASSERT_TRUE(reading.picture) << halyard::artwork::PictureFaultName(reading.fault);
    EXPECT_EQ(reading.picture->width, c.want.width);
    EXPECT_EQ(reading.picture->height, c.want.height);
    EXPECT_EQ(reading.picture->channels, c.want.channels);
    EXPECT_EQ(reading.picture->samples, c.want.samples);
  }
}

// The digests were taken from the Linux build; the Windows builds, x64 and x86, must decode the
// same samples, which is why the decoder runs without its SIMD paths everywhere.
TEST(PictureDecoder, JpegsDecodeToTheSameSamplesInEveryBuild) {
  struct Case {
    const char* file;
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t channels;
    std::uint64_t digest;
  };
  const Case cases[] = {
      {"pictures/baseline-420.jpg", 40, 30, 3, 0xFC7E5FCAB36B942Fu},
      {"pictures/progressive-420.jpg", 40, 30, 3, 0xFC7E5FCAB36B942Fu},
      {"pictures/grey.jpg", 24, 16, 1, 0xAC03EA7D3ADE7737u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const Bytes bytes = DataFile(c.file);
    ASSERT_FALSE(bytes.empty());
    const PictureReading reading = DecodePicture(bytes);
    ASSERT_TRUE(reading.picture) << halyard::artwork::PictureFaultName(reading.fault);
    EXPECT_EQ(reading.picture->width, c.width);
    EXPECT_EQ(reading.picture->height, c.height);
    EXPECT_EQ(reading.picture->channels, c.channels);
    EXPECT_EQ(Digest(*reading.picture), c.digest) << std::hex << Digest(*reading.picture);
  }
  // The progressive file holds the baseline one's coefficients in another order.
  const auto baseline = DecodePicture(DataFile("pictures/baseline-420.jpg"));
  const auto progressive = DecodePicture(DataFile("pictures/progressive-420.jpg"));
  ASSERT_TRUE(baseline.picture && progressive.picture);
  EXPECT_EQ(baseline.picture->samples, progressive.picture->samples);
}

// libjpeg-turbo's samples for the same JPEGs (its djpeg, from libjpeg-turbo-progs). Decoders
// may differ in their inverse transform's rounding and their chroma upsampling, by a few steps
// of a sample, never more: a misplaced block, a wrong colour conversion or a channel swap would.
TEST(PictureDecoder, JpegsAgreeWithLibjpeg) {
#ifdef _WIN32
  GTEST_SKIP() << "djpeg runs natively only";
#else
  if (std::system("command -v djpeg >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "djpeg (libjpeg-turbo-progs) is not installed";
  }
  for (const char* name : {"baseline-420.jpg", "progressive-420.jpg", "grey.jpg"}) {
    SCOPED_TRACE(name);
    const auto reading = DecodePicture(DataFile(std::string("pictures/") + name));
    ASSERT_TRUE(reading.picture);
    // Binary PNM: a text header of three lines (type, size, largest value), then the samples.
    const std::string command =
        "djpeg -pnm '" + TestDataPath(std::string("pictures/") + name) + "' | tail -n +4";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::vector<std::uint8_t> theirs(reading.picture->samples.size() + 1);
    const std::size_t read = std::fread(theirs.data(), 1, theirs.size(), pipe);
    ::pclose(pipe);
    ASSERT_EQ(read, reading.picture->samples.size());
    int largest = 0;
    long total = 0;
    for (std::size_t i = 0; i < read; ++i) {
      const int difference = std::abs(int{theirs[i]} - int{reading.picture->samples[i]});
      largest = std::max(largest, difference);
      total += difference;
    }
    EXPECT_LE(largest, 3);
    EXPECT_LT(double(total) / double(read), 0.5);
  }
#endif
}

// The decoder fills arrays of 256 codes from each Huffman table's counts unchecked: a table
// stating more is refused before it sees it, wherever a DHT marker stands, and every table of
// the committed files passes.
TEST(PictureDecoder, RefusesHuffmanTablesOfMoreThan256Codes) {
  const Bytes jpeg = DataFile("pictures/baseline-420.jpg");
  ASSERT_FALSE(jpeg.empty());
  for (const char* file :
       {"pictures/baseline-420.jpg", "pictures/progressive-420.jpg", "pictures/grey.jpg"}) {
    EXPECT_TRUE(halyard::artwork::JpegHuffmanTablesFit(DataFile(file))) << file;
  }
  // A table of 16 lengths of 17 codes: 272.
  auto overfull = [](std::initializer_list<std::uint8_t> marker) {
    Bytes segment;
    for (const std::uint8_t b : marker) segment.push_back(std::byte{b});
    for (const int b : {0x01, 0x13, 0x00}) segment.push_back(static_cast<std::byte>(b));
    for (int i = 0; i < 16; ++i) segment.push_back(std::byte{17});
    return segment;
  };
  std::size_t firstTable = 0;
  for (std::size_t i = 0; i + 1 < jpeg.size(); ++i) {
    if (jpeg[i] == std::byte{0xFF} && jpeg[i + 1] == std::byte{0xC4}) {
      firstTable = i;
      break;
    }
  }
  ASSERT_NE(firstTable, 0u);
  struct Case {
    const char* name;
    Bytes bytes;
  };
  auto inserted = [&](std::size_t at, const Bytes& part) {
    Bytes out = jpeg;
    out.insert(out.begin() + static_cast<std::ptrdiff_t>(at), part.begin(), part.end());
    return out;
  };
  const Case cases[] = {
      {"before the first table", inserted(firstTable, overfull({0xFF, 0xC4}))},
      {"after fill bytes", inserted(firstTable, overfull({0xFF, 0xFF, 0xFF, 0xC4}))},
      {"inside the scan", inserted(jpeg.size() - 40, overfull({0xFF, 0xC4}))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(halyard::artwork::JpegHuffmanTablesFit(c.bytes));
    const PictureReading reading = DecodePicture(c.bytes);
    EXPECT_FALSE(reading.picture);
    EXPECT_EQ(reading.fault, PictureFault::Damaged);
  }
  // 256 codes is a full table, not an overfull one.
  Bytes full = {std::byte{0xFF}, std::byte{0xC4}, std::byte{0x01}, std::byte{0x13},
                std::byte{0x00}};
  for (int i = 0; i < 16; ++i) full.push_back(std::byte{16});
  EXPECT_TRUE(halyard::artwork::JpegHuffmanTablesFit(full));
}

// Inputs the fuzz target found, kept as they were: each decodes to a picture of its header's
// size or is refused, with no undefined arithmetic on the way (the sanitized build checks that).
TEST(PictureDecoder, FuzzedInputsDecodeOrAreRefused) {
  for (const char* file : {"pictures/overflowing-coefficients.jpg", "pictures/empty-chunk.png",
                           "pictures/bit-reader-overrun.jpg"}) {
    SCOPED_TRACE(file);
    const Bytes bytes = DataFile(file);
    ASSERT_FALSE(bytes.empty());
    const auto header = halyard::artwork::ReadPictureHeader(bytes);
    ASSERT_TRUE(header);
    const PictureReading reading = DecodePicture(bytes);
    if (reading.picture) {
      EXPECT_EQ(reading.picture->width, header->width);
      EXPECT_EQ(reading.picture->height, header->height);
    } else {
      EXPECT_EQ(reading.fault, PictureFault::Damaged);
    }
  }
}

// The committed baseline JPEG with its Huffman tables renumbered (0 to 2, 1 to 3, as they are
// defined and as its scan names them), and the same without the segments that define them.
struct Renumbered {
  Bytes withTables;
  Bytes withoutTables;
};
Renumbered RenumberedTables(const Bytes& jpeg) {
  auto renumber = [](std::byte b) {
    const auto value = static_cast<int>(b);
    return static_cast<std::byte>((value & 0xF0) | ((value & 0x0F) + 2));
  };
  Renumbered out;
  out.withTables.assign(jpeg.begin(), jpeg.begin() + 2);
  out.withoutTables = out.withTables;
  std::size_t at = 2;
  while (at + 4 <= jpeg.size()) {
    const auto marker = static_cast<int>(jpeg[at + 1]);
    const std::size_t length =
        static_cast<std::size_t>(jpeg[at + 2]) << 8 | static_cast<std::size_t>(jpeg[at + 3]);
    Bytes segment(
        jpeg.begin() + static_cast<std::ptrdiff_t>(at),
        marker == 0xDA ? jpeg.end() : jpeg.begin() + static_cast<std::ptrdiff_t>(at + 2 + length));
    if (marker == 0xC4) {
      for (std::size_t table = 4; table + 17 <= segment.size();) {
        std::size_t codes = 0;
        for (std::size_t k = 1; k <= 16; ++k) codes += static_cast<std::size_t>(segment[table + k]);
        segment[table] = renumber(segment[table]);
        table += 17 + codes;
      }
    }
    if (marker == 0xDA) {
      const auto components = static_cast<std::size_t>(segment[4]);
      // The DC table's number in the high half, the AC table's in the low one.
      for (std::size_t c = 0; c < components; ++c) {
        segment[6 + 2 * c] = static_cast<std::byte>(static_cast<int>(segment[6 + 2 * c]) + 0x22);
      }
    }
    out.withTables.insert(out.withTables.end(), segment.begin(), segment.end());
    if (marker != 0xC4)
      out.withoutTables.insert(out.withoutTables.end(), segment.begin(), segment.end());
    if (marker == 0xDA) break;
    at += 2 + length;
  }
  return out;
}

// A scan may name Huffman tables the file never defines; the decoder then reads tables it never
// set, which the zeroed blocks it is given make empty: the scan is refused, also right after a
// decoding that left those very tables in memory. Tables of numbers 2 and 3 decode as 0 and 1 do.
TEST(PictureDecoder, AScanOfTablesTheFileNeverDefinesIsRefused) {
  const Bytes jpeg = DataFile("pictures/baseline-420.jpg");
  ASSERT_FALSE(jpeg.empty());
  const Renumbered files = RenumberedTables(jpeg);
  ASSERT_LT(files.withoutTables.size(), files.withTables.size());
  const auto defined = DecodePicture(files.withTables);
  ASSERT_TRUE(defined.picture) << halyard::artwork::PictureFaultName(defined.fault);
  EXPECT_EQ(defined.picture->samples, DecodePicture(jpeg).picture->samples);
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(DecodePicture(files.withTables).picture);
    const PictureReading reading = DecodePicture(files.withoutTables);
    EXPECT_FALSE(reading.picture);
    EXPECT_EQ(reading.fault, PictureFault::Damaged);
  }
}

TEST(PictureDecoder, RefusesWhatItCannotOrMustNotDecode) {
  const Bytes png = EncodePng(PatternPicture(16, 16, 3));
  const Bytes bmp = EncodeBmp(PatternPicture(16, 16, 3));
  const Bytes jpeg = DataFile("pictures/baseline-420.jpg");
  ASSERT_FALSE(jpeg.empty());
  auto cut = [](const Bytes& bytes, std::size_t keep) {
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(keep));
  };
  auto bmpSized = [&](std::int32_t width, std::int32_t height) {
    Bytes out = bmp;
    for (int i = 0; i < 4; ++i) {
      out[18 + i] = static_cast<std::byte>(static_cast<std::uint32_t>(width) >> (8 * i));
      out[22 + i] = static_cast<std::byte>(static_cast<std::uint32_t>(height) >> (8 * i));
    }
    return out;
  };
  // The committed JPEG stating 2,000 x 2,000 pixels: 62,500 blocks in 962 bytes.
  Bytes stretched = jpeg;
  for (std::size_t i = 0; i + 8 < stretched.size(); ++i) {
    if (stretched[i] == std::byte{0xFF} && stretched[i + 1] == std::byte{0xC0}) {
      for (const std::size_t at : {i + 5, i + 7}) {
        stretched[at] = std::byte{2000 >> 8};
        stretched[at + 1] = std::byte{2000 & 0xFF};
      }
      break;
    }
  }
  Bytes oversized = png;
  oversized.resize(kMaxPictureBytes + 1);  // a valid start, too long to be read at all
  struct Case {
    const char* name;
    Bytes bytes;
    PictureFault fault;
  };
  const Case cases[] = {
      {"empty", {}, PictureFault::NoPicture},
      {"text", Bytes(40, std::byte{'x'}), PictureFault::NoPicture},
      {"longer than 32 MiB", oversized, PictureFault::TooLarge},
      {"PNG 8,193 wide", WithPngSize(png, 8193, 1), PictureFault::TooLarge},
      {"PNG 8,193 high", WithPngSize(png, 1, 8193), PictureFault::TooLarge},
      {"PNG 4 G wide", WithPngSize(png, 0xFFFFFFFFu, 16), PictureFault::TooLarge},
      {"BMP 8,193 high, top-down", bmpSized(16, -8193), PictureFault::TooLarge},
      {"BMP of the lowest height", bmpSized(16, INT32_MIN), PictureFault::TooLarge},
      {"JPEG 9,000 wide", JpegHeaderOnly(9000, 10), PictureFault::TooLarge},
      {"PNG of no width", WithPngSize(png, 0, 16), PictureFault::Damaged},
      {"BMP of negative width", bmpSized(-16, 16), PictureFault::Damaged},
      {"JPEG of no height", JpegHeaderOnly(10, 0), PictureFault::Damaged},
      {"PNG signature only", cut(png, 8), PictureFault::Damaged},
      {"PNG cut in its data", cut(png, png.size() / 2), PictureFault::Damaged},
      {"BMP cut in its pixels", cut(bmp, bmp.size() / 2), PictureFault::Damaged},
      {"JPEG cut before its frame header", cut(jpeg, 4), PictureFault::Damaged},
      {"JPEG cut in its scan", cut(jpeg, jpeg.size() / 2), PictureFault::Damaged},
      {"JPEG header, no scan", JpegHeaderOnly(8, 8), PictureFault::Damaged},
      // The decoder would make up the missing blocks from zeros, after decoding them all.
      {"JPEG of fewer bits than blocks", stretched, PictureFault::Damaged},
      // A 1 x 1 picture whose data inflates to 64 MiB: refused at the bound its header sets,
      // where an unbounded decoder would take all of it and then show the first byte.
      {"PNG inflating far past its size", InflatingPng(64u << 20), PictureFault::Damaged},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PictureReading reading = DecodePicture(c.bytes);
    EXPECT_FALSE(reading.picture);
    EXPECT_EQ(reading.fault, c.fault) << halyard::artwork::PictureFaultName(reading.fault);
  }
  // The bound leaves room: the same data inflating to a few hundred bytes, more than the one
  // filter byte and one sample the header asks for, still decodes.
  const auto modest = DecodePicture(InflatingPng(259));
  ASSERT_TRUE(modest.picture) << halyard::artwork::PictureFaultName(modest.fault);
  EXPECT_EQ(modest.picture->samples, std::vector<std::uint8_t>{0});
}

}  // namespace
}  // namespace halyard::test::artwork
