// What the suite knows of the real databases' own sort indexes.
#pragma once

#include <string_view>

namespace halyard::test {

// Real databases whose sort indexes a program other than the device's desktop software wrote,
// in an order of its own (the shuffle's title index partly by track number, one album split in
// the album index by whether its tracks name an album artist): no collation has them in order,
// so a rewrite, which files them as the desktop software does, cannot give them back unchanged.
inline bool IndexedByAnotherProgram(std::string_view fileName) {
  return fileName.ends_with("mytunes-iTunesDB") || fileName.ends_with("mytunes-iTunesDB_shuffle");
}

}  // namespace halyard::test
