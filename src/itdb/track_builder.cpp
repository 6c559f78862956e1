#include "itdb/track_builder.h"

#include <array>
#include <string_view>

#include "device/stored_location.h"
#include "itdb/layout.h"
#include "text/fixed_string.h"
#include "text/little_endian.h"

namespace halyard::itdb {
namespace {

struct FileKind {
  std::uint32_t fileType;
  std::u16string_view description;
  std::uint32_t mediaType;
};

constexpr FileKind kKinds[] = {
    {file_type::kMp3, u"MPEG-1 Layer 3", mhit::kMediaTypeAudio},
    {file_type::kM4a, u"MPEG-4 Audio", mhit::kMediaTypeAudio},
    {file_type::kM4v, u"MPEG-4 Video", mhit::kMediaTypeVideo},
    {file_type::kMp4, u"MPEG-4", mhit::kMediaTypeVideo},
};

FileKind KindOf(std::uint32_t fileType) {
  for (const FileKind& kind : kKinds) {
    if (kind.fileType == fileType) return kind;
  }
  return {fileType, u"", mhit::kMediaTypeVideo};
}

// ':' and the path after its drive root, with ':' for every '\':
// E:\iPod_Control\Music\F23\AAAB.mp3 -> :iPod_Control:Music:F23:AAAB.mp3.
bool MakeLocation(std::u16string_view path, FixedString<256>& location) {
  const std::size_t colon = path.find(u':');
  const std::size_t start = colon == std::u16string_view::npos ? 0 : colon + 2;
  if (!location.Append(device::kLocationSeparator)) return false;
  for (std::size_t i = start; i < path.size(); ++i) {
    if (!location.Append(device::LocationUnitOf(path[i]))) return false;
  }
  return true;
}

std::uint32_t TextRecordLength(std::size_t units) {
  return mhod::kTextHeaderSize + static_cast<std::uint32_t>(2 * units);
}

// Writes a text record at `offset`; returns its length.
std::uint32_t PutTextRecord(std::span<std::byte> out, std::size_t offset, std::uint32_t type,
                            std::u16string_view text) {
  const std::uint32_t length = TextRecordLength(text.size());
  PutU32LE(out, offset + record::kTag, mhod::kTag);
  PutU32LE(out, offset + record::kHeaderLength, mhod::kHeaderSize);
  PutU32LE(out, offset + record::kTotalLength, length);
  PutU32LE(out, offset + mhod::kStringType, type);
  PutU32LE(out, offset + mhod::kTextEncoding, mhod::kValueEncodingUtf16);
  PutU32LE(out, offset + mhod::kStringLength, length - mhod::kTextHeaderSize);
  PutU32LE(out, offset + mhod::kTextFlag, mhod::kValueTextFlag);
  for (std::size_t i = 0; i < text.size(); ++i) {
    PutU16LE(out, offset + mhod::kText + 2 * i, static_cast<std::uint16_t>(text[i]));
  }
  return length;
}

}  // namespace

std::uint32_t TrackBitRate(std::uint32_t fileSize, std::uint32_t durationMs) {
  if (durationMs == 0) return 0;
  return static_cast<std::uint32_t>(std::uint64_t{fileSize} * 8 / durationMs);
}

namespace {

// The lengths of a track record's header and of its three string records, in file order.
struct TrackLengths {
  std::uint32_t header = 0;
  std::uint32_t strings[mhit::kStringRecordsWritten] = {};
};

Buffer BuildTrack(const TrackDescription& track, std::int32_t uniqueId, bool withAlbumList,
                  TrackLengths& lengths) {
  const std::u16string_view titleText = track.title;
  const FileKind kind = KindOf(track.fileType);
  FixedString<256> location;
  if (!MakeLocation(track.devicePath, location)) return Buffer();
  // A title whose record length would not fit the 32-bit field cannot be written.
  if (titleText.size() > 0x10000000u) return Buffer();

  const std::uint32_t header = withAlbumList ? mhit::kExtendedHeaderSize : mhit::kHeaderSize;
  lengths = {header,
             {TextRecordLength(titleText.size()), TextRecordLength(kind.description.size()),
              TextRecordLength(location.size())}};
  const std::uint32_t total = header + lengths.strings[0] + lengths.strings[1] + lengths.strings[2];
  Buffer buffer = Buffer::Zeroed(total);
  if (buffer.empty()) return buffer;
  const std::span<std::byte> out = buffer.bytes();
  const std::uint32_t fileSize = track.fileSize;
  const std::uint32_t durationMs = track.durationMs;

  PutU32LE(out, record::kTag, mhit::kTag);
  PutU32LE(out, record::kHeaderLength, header);
  PutU32LE(out, record::kTotalLength, total);
  PutU32LE(out, mhit::kStringCount, mhit::kStringRecordsWritten);
  PutU32LE(out, mhit::kUniqueId, static_cast<std::uint32_t>(uniqueId));
  PutU32LE(out, mhit::kVisible, mhit::kValueVisible);
  PutU32LE(out, mhit::kFileType, kind.fileType);
  PutU32LE(out, mhit::kModifiedTime, kFixedTimeStamp);
  PutU32LE(out, mhit::kFileSize, fileSize);
  PutU32LE(out, mhit::kDurationMs, durationMs);
  PutU32LE(out, mhit::kBitRate, TrackBitRate(fileSize, durationMs));
  PutU16LE(out, mhit::kSampleRateHigh, mhit::kSampleRateHz);
  PutU32LE(out, mhit::kAddedTime, kFixedTimeStamp);
  PutU64LE(out, mhit::kDbId, kFixedDbId);
  PutU32LE(out, mhit::kConstant124, mhit::kValue124);
  PutU32LE(out, mhit::kSampleRateFloat, mhit::kSampleRateFloatBits);
  PutU32LE(out, mhit::kConstant144, mhit::kValue144);
  PutU32LE(out, mhit::kConstant164, mhit::kValue164);
  PutU64LE(out, mhit::kDbIdCopy, kFixedDbId);
  PutU32LE(out, mhit::kConstant176, mhit::kValue176);
  PutU32LE(out, mhit::kMediaType, kind.mediaType);
  if (withAlbumList) {
    PutU16LE(out, mhit::kExtendedFlag, mhit::kValueExtendedFlag);
    PutU32LE(out, mhit::kAlbumId, static_cast<std::uint32_t>(uniqueId));
  }

  std::size_t offset = header;
  offset += PutTextRecord(out, offset, mhod::kTypeTitle, titleText);
  offset += PutTextRecord(out, offset, mhod::kTypeDescription, kind.description);
  PutTextRecord(out, offset, mhod::kTypeLocation, location.view());
  return buffer;
}

// `length` bytes of `bytes` from `offset` as a record of `kind` whose header is all of them.
model::Record Piece(std::span<const std::byte> bytes, std::size_t offset, std::size_t length,
                    model::Kind kind) {
  model::Record record;
  record.kind = kind;
  const auto piece = bytes.subspan(offset, length);
  record.header = model::Bytes(piece.begin(), piece.end());
  return record;
}

}  // namespace

Buffer BuildTrackRecord(const TrackDescription& track, std::int32_t uniqueId, bool withAlbumList) {
  TrackLengths lengths;
  return BuildTrack(track, uniqueId, withAlbumList, lengths);
}

std::optional<model::Record> BuildTrackModelRecord(const TrackDescription& track,
                                                   std::int32_t uniqueId, bool withAlbumList) {
  TrackLengths lengths;
  const Buffer built = BuildTrack(track, uniqueId, withAlbumList, lengths);
  if (built.empty()) return std::nullopt;
  model::Record record = Piece(built.bytes(), 0, lengths.header, model::Kind::Track);
  std::size_t offset = lengths.header;
  for (const std::uint32_t length : lengths.strings) {
    record.children.push_back(Piece(built.bytes(), offset, length, model::Kind::String));
    offset += length;
  }
  return record;
}

Buffer BuildPlaylistItem(std::int32_t uniqueId) {
  Buffer buffer = Buffer::Zeroed(mhip::kSize);
  if (buffer.empty()) return buffer;
  const std::span<std::byte> out = buffer.bytes();
  PutU32LE(out, record::kTag, mhip::kTag);
  PutU32LE(out, record::kHeaderLength, mhip::kHeaderSize);
  PutU32LE(out, record::kTotalLength, mhip::kSize);
  PutU32LE(out, mhip::kStringCount, 1);
  PutU32LE(out, mhip::kTrackId, static_cast<std::uint32_t>(uniqueId));
  PutU32LE(out, mhip::kTimeStamp, kFixedTimeStamp);
  const std::size_t data = mhip::kHeaderSize;
  PutU32LE(out, data + record::kTag, mhod::kTag);
  PutU32LE(out, data + record::kHeaderLength, mhod::kHeaderSize);
  PutU32LE(out, data + record::kTotalLength, mhod::kItemDataSize);
  PutU32LE(out, data + mhod::kStringType, mhod::kTypeItemData);
  PutU32LE(out, data + mhod::kItemPosition, mhod::kValueItemPosition);
  return buffer;
}

std::optional<model::Record> BuildPlaylistItemRecord(std::int32_t uniqueId) {
  const Buffer built = BuildPlaylistItem(uniqueId);
  if (built.empty()) return std::nullopt;
  model::Record item = Piece(built.bytes(), 0, mhip::kHeaderSize, model::Kind::Item);
  item.children.push_back(
      Piece(built.bytes(), mhip::kHeaderSize, mhod::kItemDataSize, model::Kind::String));
  return item;
}

Buffer BuildAlbumItem(std::int32_t uniqueId) {
  Buffer buffer = Buffer::Zeroed(mhia::kSize);
  if (buffer.empty()) return buffer;
  const std::span<std::byte> out = buffer.bytes();
  PutU32LE(out, record::kTag, mhia::kTag);
  PutU32LE(out, record::kHeaderLength, mhia::kSize);
  PutU32LE(out, record::kTotalLength, mhia::kSize);
  PutU32LE(out, mhia::kStringCount, 0);
  PutU32LE(out, mhia::kAlbumId, static_cast<std::uint32_t>(uniqueId));
  PutU32LE(out, mhia::kConstant28, mhia::kValue28);
  return buffer;
}

std::optional<model::Record> BuildAlbumItemRecord(std::int32_t uniqueId) {
  const Buffer built = BuildAlbumItem(uniqueId);
  if (built.empty()) return std::nullopt;
  return Piece(built.bytes(), 0, built.size(), model::Kind::Album);
}

}  // namespace halyard::itdb
