// An independent check of a device database's structure, for the reliability tests and the fuzz
// targets. It walks the file by its own reading of the record layout (it shares no code or
// constant with the library) and reports every length or count that disagrees with the bytes it
// covers, together with what the walk found, so that a test can compare the file with a model.
//
// What counts as consistent:
//   - mhbd: its total length is the file's length; its data sets fill the file exactly;
//   - every mhsd, mhit, mhyp, mhip, mhia and mhod lies inside its parent, and its total length is
//     its header plus its children (a list's count of children, a record's string count);
//   - text records (types 1 to 14) are 40 bytes plus their text;
//   - the master playlist's sort indexes hold one entry per track, a permutation of the track
//     positions; its jump tables hold whole 12-byte entries;
//   - track ids are unique, every playlist item names a track of the list, and the master
//     playlist holds every track exactly once;
//   - with three data sets or more, the second playlist data set is a byte copy of the first
//     except for its type.
// Nothing here depends on gtest, so the fuzz targets can use it too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace halyard::test {

struct CheckedTrack {
  std::int32_t id = 0;
  std::uint32_t fileType = 0;
  std::uint32_t fileSize = 0;
  std::u16string title;     // empty without a title record
  std::u16string location;  // as stored, with ':' separators
};

struct CheckedPlaylist {
  std::u16string name;              // the first text record of type 1
  std::vector<std::int32_t> items;  // track ids, in file order
};

struct DatabaseCheck {
  std::vector<std::string> problems;  // empty when every length and count agrees
  int dataSetCount = 0;
  int albumItems = 0;
  std::vector<CheckedTrack> tracks;
  std::vector<CheckedPlaylist> playlists;  // of the first playlist data set, master first

  bool Consistent() const { return problems.empty(); }
  // The problems, one a line, for a test's failure message.
  std::string Report() const;
  std::vector<std::int32_t> TrackIds() const;
};

// Walks `image`; never reads outside it, whatever it holds.
DatabaseCheck CheckDatabase(std::span<const std::byte> image);

}  // namespace halyard::test
