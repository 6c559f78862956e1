// Builds device databases for tests, byte for byte, with the record sizes the device software
// uses. The builder keeps its own offsets (it does not share the library's layout header), so a
// wrong constant in the library cannot hide behind the same wrong constant here; libgpod parses
// what it builds (see db_builder_test.cpp).
//
// Data set order, by count:
//   2: track list (type 1), playlists (type 2)
//   3: track list (1), playlists (3), playlists again (2)
//   4: album list (4), track list (1), playlists (3), playlists again (2)
//   5: as 4, then an empty playlist data set of type 5
// The second playlist data set is a copy of the first, as the device software writes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace halyard::test {

using ByteVector = std::vector<std::byte>;

inline constexpr std::size_t kNoPosition = static_cast<std::size_t>(-1);

// File type codes: letters and a space, first letter in the most significant byte.
inline constexpr std::uint32_t kFileTypeMp3 = 0x4D503320u;
inline constexpr std::uint32_t kFileTypeMp4 = 0x4D503420u;
inline constexpr std::uint32_t kFileTypeM4a = 0x4D344120u;
inline constexpr std::uint32_t kFileTypeM4v = 0x4D345620u;

struct TrackShape {
  std::int32_t id = 0;
  std::optional<std::u16string> title;     // no title record when absent
  std::optional<std::u16string> location;  // as stored: ":iPod_Control:Music:F00:AAAA.mp3"
  std::uint32_t fileType = kFileTypeMp3;
  std::uint32_t fileSize = 0;
  // Further string records (type, text), written between the title and the location.
  std::vector<std::pair<std::int32_t, std::u16string>> otherStrings;
  std::uint32_t headerLength = 244;
};

// The master playlist's third and later string records, in order: a sort index (type 52), a jump
// table (53), the desktop software's 356-byte record of type 102 (no index: its entry count
// field is 0), and a sort index of another type (77) laid out as one.
enum class MasterIndex { Sort, Jump, Opaque, SortOfOtherType };

struct PlaylistShape {
  std::u16string name;
  std::vector<std::int32_t> items;  // track ids
};

struct DatabaseShape {
  int dataSetCount = 3;
  std::vector<TrackShape> tracks;
  // Items of the master playlist; absent: every track in order.
  std::optional<std::vector<std::int32_t>> masterItems;
  std::vector<MasterIndex> masterIndexes;
  std::vector<PlaylistShape> playlists;  // after the master playlist
  int albumItems = 0;                    // album items already in the album list (4 and 5 sets)
};

// Where the builder put each record (positions in the image). Unused entries are kNoPosition.
struct Positions {
  std::size_t albumList = kNoPosition;  // mhsd of each data set
  std::size_t albumListHeader = kNoPosition;
  std::size_t trackList = kNoPosition;
  std::size_t trackListHeader = kNoPosition;
  std::size_t playlistSet = kNoPosition;
  std::size_t playlistListHeader = kNoPosition;
  std::size_t playlistCopy = kNoPosition;
  std::size_t extraSet = kNoPosition;
  std::vector<std::size_t> tracks;                     // mhit
  std::vector<std::vector<std::size_t>> trackStrings;  // mhod of each track
  std::vector<std::size_t> playlists;  // mhyp of the first playlist set, master first
  std::vector<std::vector<std::size_t>> playlistStrings;
  std::vector<std::vector<std::size_t>> playlistItems;  // mhip
};

struct BuiltDatabase {
  ByteVector bytes;
  Positions at;
};

BuiltDatabase BuildDatabase(const DatabaseShape& shape);

// `bytes` with its database header grown to `headerLength` by zeros at its end, as the headers of
// databases written by later desktop software are (they hold the signature fields); the header's
// total length follows.
ByteVector WithHeaderLength(ByteVector bytes, std::uint32_t headerLength);

// A track with a title, a location in F00 named after the id and an MP3 file type.
TrackShape SimpleTrack(std::int32_t id, std::u16string title);
// Tracks with ids first, first + 1, ... titled "Track <id>".
std::vector<TrackShape> SimpleTracks(int count, std::int32_t first = 1);

// Little-endian access for byte surgery and checks. An offset past the end is a fault of the test
// itself and aborts it.
std::uint32_t U32At(const ByteVector& bytes, std::size_t offset);
std::uint16_t U16At(const ByteVector& bytes, std::size_t offset);
void SetU32(ByteVector& bytes, std::size_t offset, std::uint32_t value);
std::u16string Utf16At(const ByteVector& bytes, std::size_t offset, std::size_t byteLength);
std::string TagAt(const ByteVector& bytes, std::size_t offset);

}  // namespace halyard::test
