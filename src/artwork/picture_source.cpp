/*
 * Opens a file, reads up to 16 opening bytes and routes by them: either the whole file is loaded
 * and handed to DecodePicture, or a media reader extracts an embedded picture that is decoded the
 * same way. Both steps share one FileEx, whose position has already moved when the second begins.
 * A failure comes back as a PictureReading with its fault set and no picture.
 */
#include "artwork/picture_source.h"

#include <array>
#include <new>
#include <optional>
#include <vector>

#include "artwork/picture_decoder.h"
#include "artwork/picture_header.h"
#include "media/codes.h"
#include "media/embedded_picture.h"
#include "media/extension_code.h"
#include "media/file_ex.h"
#include "text/four_cc.h"

namespace halyard::artwork {

namespace {

constexpr std::uint32_t kCodeM4b = FourCc("M4B ", ByteOrder::LittleEndian);

enum class Container : std::uint8_t { Picture, Mp3, Mp4, Unknown };

PictureReading Fault(PictureFault fault) {
  PictureReading reading;
  reading.fault = fault;
  return reading;
}

// Content outranks the name: the extension counts only when no signature matches, so a PNG named
// .mp3 is still read as a picture.
Container ContainerOf(std::span<const std::byte> start, const char16_t* path) {
  if (PictureTypeOf(start)) return Container::Picture;
  auto text = [&](std::size_t offset, const char* letters, std::size_t count) {
    // A short file fails here instead of being indexed past its end: "ftyp" at offset 4 needs 8
    // bytes.
    if (start.size() < offset + count) return false;
    for (std::size_t i = 0; i < count; ++i) {
      if (start[offset + i] != static_cast<std::byte>(letters[i])) return false;
    }
    return true;
  };
  if (text(0, "ID3", 3)) return Container::Mp3;
  if (text(4, "ftyp", 4)) return Container::Mp4;
  const auto code = media::ExtensionCodeOf(path);
  if (!code) return Container::Unknown;
  if (*code == media::kCodeMp3) return Container::Mp3;
  if (*code == media::kCodeMp4 || *code == media::kCodeM4a || *code == media::kCodeM4v ||
      *code == kCodeM4b) {
    return Container::Mp4;
  }
  return Container::Unknown;
}

PictureReading ReadPictureFile(media::FileEx& file) {
  const auto size = file.FullSize();
  if (!size) return Fault(PictureFault::Unreadable);
  if (*size > kMaxPictureBytes) return Fault(PictureFault::TooLarge);
  std::vector<std::byte> bytes;
  try {
    bytes.resize(static_cast<std::size_t>(*size));
  } catch (const std::bad_alloc&) {
    return Fault(PictureFault::NoMemory);
  }
  // ReadPicture has already consumed the opening, so without the seek the read would miss it and
  // fall short of the full size.
  if (!file.SeekTo(0) || file.Read(bytes) != bytes.size()) return Fault(PictureFault::Unreadable);
  PictureReading reading = DecodePicture(bytes);
  // Set after decoding whatever its outcome, so a damaged picture reports its length too.
  reading.encodedBytes = *size;
  return reading;
}

PictureReading Decoded(const std::optional<media::EmbeddedPicture>& embedded) {
  if (!embedded) return Fault(PictureFault::NoPicture);
  if (embedded->size > kMaxPictureBytes) return Fault(PictureFault::TooLarge);
  PictureReading reading = DecodePicture(embedded->bytes);
  reading.encodedBytes = embedded->size;
  return reading;
}

}  // namespace

PictureReading ReadPicture(const char16_t* path) {
  media::FileEx file;
  if (!file.Open(path)) return Fault(PictureFault::Unreadable);
  std::array<std::byte, 16> start{};
  const std::uint32_t delivered = file.Read(start);
  // Cut to what was delivered, so the array's zero padding never passes for file content.
  const std::span<const std::byte> opening(start.data(), delivered);
  switch (ContainerOf(opening, path)) {
    case Container::Picture:
      return ReadPictureFile(file);
    case Container::Mp3:
      return Decoded(media::ReadMp3Picture(file, kMaxPictureBytes));
    case Container::Mp4:
      return Decoded(media::ReadMp4Picture(file, kMaxPictureBytes));
    case Container::Unknown:
      break;
  }
  return Fault(PictureFault::NoPicture);
}

}  // namespace halyard::artwork
