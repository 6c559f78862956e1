#include "artwork/picture_decoder.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>

#include "artwork/jpeg_tables.h"
#include "artwork/picture_header.h"

// The decoder is Debian's stb_image (libstb-dev), compiled here with only what pictures need:
// three formats, no file access (it is handed memory), no SIMD paths (which only some builds
// would take), no shared failure text (a global every thread would write), and every
// allocation through the bounded functions below.
namespace halyard::artwork::detail {
void* DecoderAllocate(std::size_t size);
void* DecoderReallocate(void* block, std::size_t size);
void DecoderFree(void* block);
}  // namespace halyard::artwork::detail

#define STBI_ONLY_JPEG
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_NO_SIMD
#define STBI_NO_FAILURE_STRINGS
#define STBI_MAX_DIMENSIONS 8192
#define STBI_MALLOC(size) ::halyard::artwork::detail::DecoderAllocate(size)
#define STBI_REALLOC(block, size) ::halyard::artwork::detail::DecoderReallocate(block, size)
#define STBI_FREE(block) ::halyard::artwork::detail::DecoderFree(block)
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

namespace halyard::artwork {

static_assert(STBI_MAX_DIMENSIONS == kMaxPictureSide);

namespace {

// The largest single block the decoding under way may take, set from its header before it
// starts; a PNG whose compressed data inflates beyond what its header states (a decompression
// bomb) is refused at this bound rather than taking all memory.
thread_local std::size_t tBlockLimit = 0;
// Set when an allocation the bound allowed still failed: memory, not the picture, is short.
thread_local bool tOutOfMemory = false;

std::size_t BlockLimit(const PictureHeader& header, std::size_t encodedBytes) {
  // A JPEG's planes and coefficients round each side up to whole blocks of up to 32 pixels; a
  // PNG's inflated rows add a filter byte each, and its buffer grows by doubling; four channels
  // of up to two bytes each.
  const std::size_t samples = (std::size_t{header.width} + 64) * (std::size_t{header.height} + 64);
  const std::size_t pixelBytes = samples * 4 * (header.sixteenBit ? 2 : 1);
  return std::max(2 * pixelBytes, 2 * encodedBytes) + (std::size_t{1} << 20);
}

struct DecoderBlock {
  void operator()(stbi_uc* block) const { stbi_image_free(block); }
};

}  // namespace

namespace detail {

// Zeroed: the decoder leaves parts of what it allocates unset (the Huffman tables a JPEG never
// defines), and reading them must give the same, harmless, values every time.
void* DecoderAllocate(std::size_t size) {
  if (size > tBlockLimit) return nullptr;
  void* block = std::calloc(1, size);
  if (block == nullptr) tOutOfMemory = true;
  return block;
}

void* DecoderReallocate(void* block, std::size_t size) {
  if (size > tBlockLimit) return nullptr;
  void* moved = std::realloc(block, size);
  if (moved == nullptr) tOutOfMemory = true;
  return moved;
}

void DecoderFree(void* block) {
  std::free(block);
}

}  // namespace detail

PictureReading DecodePicture(std::span<const std::byte> bytes) {
  PictureReading reading;
  if (bytes.size() > kMaxPictureBytes) {
    reading.fault = PictureFault::TooLarge;
    return reading;
  }
  if (!PictureTypeOf(bytes)) {
    reading.fault = PictureFault::NoPicture;
    return reading;
  }
  const auto header = ReadPictureHeader(bytes);
  if (!header) {
    reading.fault = PictureFault::Damaged;
    return reading;
  }
  if (header->width > kMaxPictureSide || header->height > kMaxPictureSide) {
    reading.fault = PictureFault::TooLarge;
    return reading;
  }
  if (header->cutShort || (header->type == PictureType::Jpeg && !JpegHuffmanTablesFit(bytes))) {
    reading.fault = PictureFault::Damaged;
    return reading;
  }

  tBlockLimit = BlockLimit(*header, bytes.size());
  tOutOfMemory = false;
  int width = 0;
  int height = 0;
  int channels = 0;
  const std::unique_ptr<stbi_uc, DecoderBlock> pixels(
      stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                            static_cast<int>(bytes.size()), &width, &height, &channels, 0));
  tBlockLimit = 0;
  // The decoder must have read the picture whose header was checked.
  if (!pixels || width <= 0 || height <= 0 || static_cast<std::uint32_t>(width) != header->width ||
      static_cast<std::uint32_t>(height) != header->height || channels < 1 || channels > 4) {
    reading.fault = tOutOfMemory ? PictureFault::NoMemory : PictureFault::Damaged;
    return reading;
  }
  Picture picture;
  picture.width = header->width;
  picture.height = header->height;
  picture.channels = static_cast<std::uint32_t>(channels);
  const std::size_t count = std::size_t{picture.width} * picture.height * picture.channels;
  try {
    picture.samples.assign(pixels.get(), pixels.get() + count);
  } catch (const std::bad_alloc&) {
    reading.fault = PictureFault::NoMemory;
    return reading;
  }
  reading.picture = std::move(picture);
  return reading;
}

const char* PictureFaultName(PictureFault fault) {
  switch (fault) {
    case PictureFault::Unreadable:
      return "the file could not be read";
    case PictureFault::NoPicture:
      return "no JPEG, PNG or BMP picture";
    case PictureFault::TooLarge:
      return "the picture is too large";
    case PictureFault::Damaged:
      return "the picture is damaged";
    case PictureFault::NoMemory:
      return "not enough memory for the picture";
  }
  return "no picture";
}

}  // namespace halyard::artwork
