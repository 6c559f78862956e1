// Finding the parts of a loaded image that the readers use: the database header and the track
// list, each checked for its tag and kept inside the bytes that hold it.
#pragma once

#include <cstdint>
#include <optional>

#include "itdb/byte_view.h"
#include "itdb/records.h"

namespace halyard::itdb {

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
