// Finding the parts of a loaded image that the readers use: the database header and the track
// list, each checked for its tag and kept inside the bytes that hold it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "itdb/byte_view.h"
#include "itdb/records.h"

namespace halyard::itdb {

// What the operations that rewrite a database, or report its kind, first tell of a loaded image
// by its data set count alone, as it stands, whatever the rest of the image holds.
enum class ImageKind : std::uint8_t {
  NotRead,     // too short to hold the count: not read as a database
  LaterKind,   // more data sets than this code rewrites: read, never rewritten
  Rewritable,  // a count this code rewrites; the rest is checked when the image is rewritten
};

[[nodiscard]] ImageKind ClassifyImage(std::span<const std::byte> image);

struct DatabaseHeader {
  std::uint32_t headerLength = 0;  // the first data set starts here
  std::uint32_t totalLength = 0;   // as recorded; readers go by the image's own length
  std::int32_t dataSetCount = 0;
};

// The mhbd at the start of `image`: none unless it carries its tag and its header, through the
// data set count, lies inside the image.
[[nodiscard]] std::optional<DatabaseHeader> ReadDatabaseHeader(const ByteView& image);

struct TrackList {
  Record dataSet;     // the mhsd, cut to its total length
  ListHeader header;  // the mhlt; the track records follow it inside the data set
};

// The track list where the data set count puts it: the first data set, or the second when the
// first is the album list. None when a data set or the list header is not where it should be.
[[nodiscard]] std::optional<TrackList> LocateTrackList(const ByteView& image,
                                                       const DatabaseHeader& header);

}  // namespace halyard::itdb
