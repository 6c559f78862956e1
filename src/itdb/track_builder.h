// The three records a new track brings into the database, each in a buffer of its own that the
// caller owns: the track record with its string records, the master playlist's item for it, and
// (with an album list) its album item.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "itdb/buffer.h"
#include "itdb/database_model.h"

namespace halyard::itdb {

// What the database records of a media file just copied onto the device.
struct TrackDescription {
  // The copy's path from its drive root: E:\iPod_Control\Music\F23\AAAB.mp3.
  std::u16string_view devicePath;
  std::u16string_view title;
  std::uint32_t durationMs = 0;
  std::uint32_t fileSize = 0;  // of the copy
  // The code of the copy's extension, first letter in the most significant byte ("MP3 " is
  // 0x4D503320); it picks the file type description and the media type.
  std::uint32_t fileType = 0;
};

// The track record for `track`, followed by its string records: title, file type description,
// location (':' and the device path after its root, with ':' for every '\'). The bit rate comes
// from size and duration (0 for a duration of 0). `withAlbumList` selects the extended header.
// The buffer's size is the record's total length. Empty when memory cannot be had or the
// location would not fit its 255 units.
[[nodiscard]] Buffer BuildTrackRecord(const TrackDescription& track, std::int32_t uniqueId,
                                      bool withAlbumList);

// The bit rate in kbit/s (bits per millisecond) of `fileSize` bytes played in `durationMs`,
// truncated; 0 for a duration of 0.
[[nodiscard]] std::uint32_t TrackBitRate(std::uint32_t fileSize, std::uint32_t durationMs);

// A playlist item referring to `uniqueId`, with its item data record: 120 bytes.
[[nodiscard]] Buffer BuildPlaylistItem(std::int32_t uniqueId);

// An album item with `uniqueId` as its album id: 88 bytes.
[[nodiscard]] Buffer BuildAlbumItem(std::int32_t uniqueId);

// The same three records as model records (a header and its string records as children), for
// the writers that change the model; none where the buffer above would be empty.
[[nodiscard]] std::optional<model::Record> BuildTrackModelRecord(const TrackDescription& track,
                                                                 std::int32_t uniqueId,
                                                                 bool withAlbumList);
[[nodiscard]] std::optional<model::Record> BuildPlaylistItemRecord(std::int32_t uniqueId);
[[nodiscard]] std::optional<model::Record> BuildAlbumItemRecord(std::int32_t uniqueId);

}  // namespace halyard::itdb
