// An independent check of a whole device library in any layout: the data sets found by their
// types, in any number and order, as the desktop software of every year and libgpod write them.
// It walks the file by its own reading of the format (sharing no code or constant with the
// library) and reports what disagrees:
//   - every record lies inside its parent and its lengths and counts match its children;
//   - track ids are unique, every playlist item names a track, every master playlist holds
//     every track exactly once;
//   - every sort index of a master playlist holds each track position once, and one of a known
//     order (title, album, artist, genre, composer) lists the tracks in that order: texts by
//     their sort field when they have one, letter case and punctuation ignored, digits after
//     letters, empty texts and missing numbers last, with the device's ties;
//   - every jump table covers its index in runs, one per letter, that follow each other;
//   - a track's album and artist references name items of the album and artist lists, when the
//     database keeps those lists.
// Nothing here depends on gtest, so the fuzz targets can use it too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace halyard::test {

struct LibraryCheck {
  std::vector<std::string> problems;
  std::vector<std::uint32_t> dataSetTypes;
  std::vector<std::uint32_t> trackIds;  // in file order
  std::size_t albumItems = 0;
  std::size_t artistItems = 0;

  bool Consistent() const { return problems.empty(); }
  std::string Report() const;
};

// Walks `image`; never reads outside it, whatever it holds.
LibraryCheck CheckLibrary(std::span<const std::byte> image);

}  // namespace halyard::test
