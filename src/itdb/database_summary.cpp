#include "itdb/database_summary.h"

#include "itdb/database.h"
#include "itdb/database_model.h"
#include "itdb/layout.h"
#include "itdb/records.h"

namespace halyard::itdb {
namespace {

// A header field of `size` bytes that holds anything but zeros; false when the header (or the
// image) is too short to hold it.
bool Filled(const ByteView& header, std::size_t offset, std::size_t size) {
  const auto field = header.Sub(offset, size);
  if (!field) return false;
  for (const std::byte b : field->bytes()) {
    if (b != std::byte{0}) return true;
  }
  return false;
}

SignatureFields ReadHeaderFields(const ByteView& header) {
  SignatureFields fields;
  fields.hashingScheme = header.U16LE(mhbd::kHashingScheme).value_or(0);
  fields.hash58 = Filled(header, mhbd::kHash58, mhbd::kHash58Size);
  fields.hash72 = Filled(header, mhbd::kHash72, mhbd::kHash72Size);
  fields.hashAb = Filled(header, mhbd::kHashAb, mhbd::kHashAbSize);
  return fields;
}

// The list header a data set of `type` holds; none for a type without one the library reads.
std::optional<ListHeader> ListOf(const Record& dataSet, std::uint32_t type) {
  switch (type) {
    case model::data_set::kTracks:
      return ReadListHeader(dataSet.bytes, dataSet.headerLength, mhlt::kTag);
    case model::data_set::kPlaylists:
      return ReadListHeader(dataSet.bytes, dataSet.headerLength, mhlp::kTag);
    default:
      return std::nullopt;
  }
}

// The layout as the records of a damaged image state it: the data sets in their chain, as far as
// each lies inside the file, and the counts their list headers give.
void ReadStatedLayout(const ByteView& image, const DatabaseHeader& header,
                      DatabaseSummary& summary) {
  bool sawTracks = false;
  bool sawPlaylists = false;
  ChildCursor dataSets(image, header.headerLength);
  for (std::uint32_t i = 0; i < summary.dataSetCount && i < kMaxListedDataSets; ++i) {
    const auto dataSet = dataSets.Next(mhsd::kTag, mhsd::kMinHeader);
    if (!dataSet) break;
    const std::uint32_t type = *dataSet->bytes.U32LE(mhsd::kDataSetType);
    summary.dataSetTypes[i] = type;
    const auto list = ListOf(*dataSet, type);
    if (!list) continue;
    const auto count = static_cast<std::uint32_t>(list->count);
    if (type == model::data_set::kTracks && !sawTracks) {
      summary.trackCount = count;
      sawTracks = true;
    } else if (type == model::data_set::kPlaylists && !sawPlaylists) {
      summary.playlistCount = count;
      sawPlaylists = true;
    }
  }
}

// The layout of a database the model reads, from the model itself.
void ReadModelLayout(const model::Database& database, DatabaseSummary& summary) {
  const auto& dataSets = database.root.children;
  for (std::size_t i = 0; i < dataSets.size() && i < kMaxListedDataSets; ++i) {
    summary.dataSetTypes[i] = model::DataSetType(dataSets[i]);
  }
  if (const auto* tracks = model::TrackList(database)) {
    summary.trackCount = static_cast<std::uint32_t>(tracks->children.size());
  }
  if (const auto* playlists = model::FindList(database, model::data_set::kPlaylists)) {
    summary.playlistCount = static_cast<std::uint32_t>(playlists->children.size());
  }
}

}  // namespace

SignatureFields ReadSignatureFields(const ByteView& image) {
  const auto header = ReadDatabaseHeader(image);
  if (!header) return {};
  return ReadHeaderFields(*image.Sub(0, header->headerLength));
}

DatabaseSummary SummariseDatabase(const ByteView& image) {
  DatabaseSummary summary;
  const auto header = ReadDatabaseHeader(image);
  if (!header) return summary;
  summary.header = true;
  const auto headerBytes = *image.Sub(0, header->headerLength);
  summary.version = headerBytes.U32LE(mhbd::kVersion).value_or(0);
  summary.dataSetCount =
      header->dataSetCount < 0 ? 0u : static_cast<std::uint32_t>(header->dataSetCount);
  summary.signature = ReadHeaderFields(headerBytes);

  // The extended writer rewrites a database exactly when its model reads it.
  const auto database = model::ParseDatabase(image.bytes());
  summary.intact = database.has_value();
  if (database) {
    ReadModelLayout(*database, summary);
  } else {
    ReadStatedLayout(image, *header, summary);
  }
  return summary;
}

}  // namespace halyard::itdb
