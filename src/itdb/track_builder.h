// The three records a new track brings into the database, each in a buffer of its own that the
// caller owns: the track record with its string records, the master playlist's item for it, and
// (with an album list) its album item.
#pragma once

#include <cstdint>

#include "itdb/buffer.h"

namespace halyard::itdb {

// The track record for the media file just copied to `destinationPath` (a path from a drive root,
// E:\iPod_Control\Music\F23\AAAB.mp3), followed by its string records: title, file type
// description, location. The file type comes from the path's extension, the size from the file
// itself (0 when it does not open), the bit rate from size and `durationMs` (0 for a duration of
// 0). `withAlbumList` selects the extended header. The buffer's size is the record's total
// length. Empty when memory cannot be had or the location would not fit its 255 units.
[[nodiscard]] Buffer BuildTrackRecord(const char16_t* destinationPath, const char16_t* title,
                                      std::uint32_t durationMs, std::int32_t uniqueId,
                                      bool withAlbumList);

// The file type code of the extension after the last '.' of `path`: its first four ANSI
// characters in capitals, first letter in the most significant byte, a missing fourth one read
// as a space ("mp3" gives 0x4D503320, no extension 0x00000020). An extension that does not
// convert into four bytes and a terminator counts as no extension.
[[nodiscard]] std::uint32_t FileTypeCode(const char16_t* path);

// The bit rate in kbit/s (bits per millisecond) of `fileSize` bytes played in `durationMs`,
// truncated; 0 for a duration of 0.
[[nodiscard]] std::uint32_t TrackBitRate(std::uint32_t fileSize, std::uint32_t durationMs);

// A playlist item referring to `uniqueId`, with its item data record: 120 bytes.
[[nodiscard]] Buffer BuildPlaylistItem(std::int32_t uniqueId);

// An album item with `uniqueId` as its album id: 88 bytes.
[[nodiscard]] Buffer BuildAlbumItem(std::int32_t uniqueId);

}  // namespace halyard::itdb
