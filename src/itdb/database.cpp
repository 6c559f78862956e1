#include "itdb/database.h"

#include "itdb/layout.h"

namespace halyard::itdb {

ImageKind ClassifyImage(std::span<const std::byte> image) {
  const auto dataSetCount = ByteView(image).I32LE(mhbd::kDataSetCount);
  if (!dataSetCount) return ImageKind::NotRead;
  return IsLaterKind(*dataSetCount) ? ImageKind::LaterKind : ImageKind::Rewritable;
}

std::optional<DatabaseHeader> ReadDatabaseHeader(const ByteView& image) {
  const auto tag = image.U32LE(record::kTag);
  const auto headerLength = image.U32LE(record::kHeaderLength);
  const auto totalLength = image.U32LE(record::kTotalLength);
  if (!tag || *tag != mhbd::kTag || !headerLength || !totalLength) return std::nullopt;
  if (*headerLength < mhbd::kMinHeader || *headerLength > image.size()) return std::nullopt;
  const auto dataSetCount = image.I32LE(mhbd::kDataSetCount);
  if (!dataSetCount) return std::nullopt;
  return DatabaseHeader{*headerLength, *totalLength, *dataSetCount};
}

std::optional<TrackList> LocateTrackList(const ByteView& image, const DatabaseHeader& header) {
  ChildCursor dataSets(image, header.headerLength);
  auto dataSet = dataSets.Next(mhsd::kTag, mhsd::kMinHeader);
  if (dataSet && HasAlbumList(header.dataSetCount)) {
    dataSet = dataSets.Next(mhsd::kTag, mhsd::kMinHeader);
  }
  if (!dataSet) return std::nullopt;
  const auto list = ReadListHeader(dataSet->bytes, dataSet->headerLength, mhlt::kTag);
  if (!list) return std::nullopt;
  return TrackList{*dataSet, *list};
}

}  // namespace halyard::itdb
