// The picture readers over any bytes: the first byte picks the container ('3' an MP3 whose tags
// may hold a picture, '4' an MP4, anything else a picture file), the rest is the file. Whatever
// reads is scaled into two slots as the device's formats hold them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "artwork/picture_decoder.h"
#include "artwork/picture_header.h"
#include "artwork/picture_source.h"
#include "artwork/thumbnail.h"
#include "harness.h"

namespace {

namespace artwork = halyard::artwork;
using halyard::fuzz::Broken;

void CheckPicture(const artwork::PictureReading& reading) {
  if (!reading.picture) return;
  const artwork::Picture& picture = *reading.picture;
  if (picture.width == 0 || picture.height == 0 || picture.width > artwork::kMaxPictureSide ||
      picture.height > artwork::kMaxPictureSide) {
    Broken("a picture outside the bounds was decoded");
  }
  if (picture.channels < 1 || picture.channels > 4 ||
      picture.samples.size() != std::size_t{picture.width} * picture.height * picture.channels) {
    Broken("a picture's samples do not match its size");
  }
  // The tables' formats: a plain one, and one of the phones' with aligned rows, not square.
  const artwork::ThumbnailFormat formats[] = {
      {56, 56, artwork::PixelPacking::Rgb565LittleEndian, 0, {}},
      {50, 30, artwork::PixelPacking::Rgb565BigEndian, 16, {255, 255, 255}},
  };
  for (const auto& format : formats) {
    const artwork::Thumbnail thumbnail = artwork::RenderThumbnail(picture, format);
    if (thumbnail.pixels.size() != std::size_t{thumbnail.rowBytes} * format.height ||
        thumbnail.rowBytes < 2u * format.width) {
      Broken("a slot is not the format's size");
    }
    if (thumbnail.imageWidth == 0 || thumbnail.imageHeight == 0 ||
        thumbnail.left + thumbnail.imageWidth > format.width ||
        thumbnail.top + thumbnail.imageHeight > format.height ||
        (thumbnail.imageWidth != format.width && thumbnail.imageHeight != format.height)) {
      Broken("a scaled picture does not fit its slot along one side");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const char container = static_cast<char>(data[0]);
  const auto input = halyard::fuzz::Input(data + 1, size - 1);
  std::string name = "picture.bin";
  if (container == '3') name = "picture.mp3";
  if (container == '4') name = "picture.m4a";
  if (container != '3' && container != '4') {
    const artwork::PictureReading decoded = artwork::DecodePicture(input);
    CheckPicture(decoded);
    // What the header states is what the decoder gave.
    const auto header = artwork::ReadPictureHeader(input);
    if (decoded.picture && (!header || header->width != decoded.picture->width ||
                            header->height != decoded.picture->height)) {
      Broken("the decoded size is not the header's");
    }
  }
  const std::u16string path = halyard::fuzz::Device::Instance().PutFile(name, input);
  CheckPicture(artwork::ReadPicture(path.c_str()));
  return 0;
}
