// Finds the records of a database image the library wrote, by lengths and counts, for tests to
// look at fields of the result. It shares nothing with the library's walk; a walk that would leave
// the image is reported as a test failure and stops.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "support/db_builder.h"

namespace halyard::test {

struct WalkedPlaylist {
  std::size_t at = 0;
  std::vector<std::size_t> strings;
  std::vector<std::size_t> items;
};

struct WalkedImage {
  std::vector<std::size_t> dataSets;
  std::size_t trackList = 0;  // the mhsd holding mhlt
  std::size_t trackListHeader = 0;
  std::vector<std::size_t> tracks;
  std::size_t playlistSet = 0;  // the first mhsd holding mhlp
  std::vector<WalkedPlaylist> playlists;
  bool ok = false;
};

inline WalkedImage Walk(const ByteVector& b) {
  WalkedImage w;
  const auto fits = [&](std::size_t at, std::size_t length) {
    if (at <= b.size() && length <= b.size() - at) return true;
    ADD_FAILURE() << "walk leaves the image at " << at;
    return false;
  };
  if (!fits(0, 24)) return w;
  std::size_t at = U32At(b, 4);
  const std::uint32_t sets = U32At(b, 20);
  for (std::uint32_t i = 0; i < sets; ++i) {
    if (!fits(at, 16)) return w;
    w.dataSets.push_back(at);
    const std::size_t list = at + U32At(b, at + 4);
    if (!fits(list, 12)) return w;
    const std::string tag = TagAt(b, list);
    std::size_t child = list + U32At(b, list + 4);
    if (tag == "mhlt" && w.tracks.empty() && w.trackListHeader == 0) {
      w.trackList = at;
      w.trackListHeader = list;
      for (std::uint32_t t = 0; t < U32At(b, list + 8); ++t) {
        if (!fits(child, 12)) return w;
        w.tracks.push_back(child);
        child += U32At(b, child + 8);
      }
    } else if (tag == "mhlp" && w.playlistSet == 0) {
      w.playlistSet = at;
      for (std::uint32_t p = 0; p < U32At(b, list + 8); ++p) {
        if (!fits(child, 20)) return w;
        WalkedPlaylist playlist{child, {}, {}};
        std::size_t next = child + U32At(b, child + 4);
        for (std::uint32_t s = 0; s < U32At(b, child + 12); ++s) {
          if (!fits(next, 12)) return w;
          playlist.strings.push_back(next);
          next += U32At(b, next + 8);
        }
        for (std::uint32_t s = 0; s < U32At(b, child + 16); ++s) {
          if (!fits(next, 12)) return w;
          playlist.items.push_back(next);
          next += U32At(b, next + 8);
        }
        w.playlists.push_back(playlist);
        child += U32At(b, child + 8);
      }
    }
    at += U32At(b, at + 8);
  }
  w.ok = true;
  return w;
}

// The bytes of `length` from `at`.
inline ByteVector Slice(const ByteVector& b, std::size_t at, std::size_t length) {
  if (at > b.size() || length > b.size() - at) {
    ADD_FAILURE() << "slice leaves the image";
    return {};
  }
  return ByteVector(b.begin() + static_cast<std::ptrdiff_t>(at),
                    b.begin() + static_cast<std::ptrdiff_t>(at + length));
}

// The whole record at `at`, by its total length.
inline ByteVector RecordAt(const ByteVector& b, std::size_t at) {
  return Slice(b, at, U32At(b, at + 8));
}

// Every length of a rewritable database adds up: the header's total is the file's length and its
// data sets fill it; each data set, track, playlist and item is its header plus its children;
// the master playlist's sort indexes (type 52, or another type but 53 laid out as one) hold one
// entry per track.
inline void ExpectLengthsAddUp(const ByteVector& b) {
  const WalkedImage w = Walk(b);
  ASSERT_TRUE(w.ok);
  EXPECT_EQ(U32At(b, 8), b.size()) << "header total length";
  std::size_t end = U32At(b, 4);
  for (std::size_t set : w.dataSets) end += U32At(b, set + 8);
  EXPECT_EQ(end, b.size()) << "data sets fill the file";
  const auto sumOf = [&](const std::vector<std::size_t>& records) {
    std::size_t sum = 0;
    for (std::size_t at : records) sum += U32At(b, at + 8);
    return sum;
  };
  const auto ownStrings = [&](std::size_t at, std::size_t countOffset) {
    std::size_t next = at + U32At(b, at + 4);
    for (std::uint32_t i = 0; i < U32At(b, at + countOffset); ++i) next += U32At(b, next + 8);
    return next - at;
  };
  const std::size_t trackListChildren = w.trackListHeader + U32At(b, w.trackListHeader + 4);
  EXPECT_EQ(U32At(b, w.trackList + 8), trackListChildren - w.trackList + sumOf(w.tracks))
      << "track list data set";
  for (std::size_t track : w.tracks) {
    EXPECT_EQ(U32At(b, track + 8), ownStrings(track, 12)) << "track at " << track;
  }
  std::vector<std::size_t> playlists;
  for (const auto& playlist : w.playlists) {
    playlists.push_back(playlist.at);
    EXPECT_EQ(U32At(b, playlist.at + 8),
              U32At(b, playlist.at + 4) + sumOf(playlist.strings) + sumOf(playlist.items))
        << "playlist at " << playlist.at;
    for (std::size_t item : playlist.items) {
      EXPECT_EQ(U32At(b, item + 8), ownStrings(item, 12)) << "item at " << item;
    }
  }
  const std::size_t list = w.playlistSet + U32At(b, w.playlistSet + 4);
  EXPECT_EQ(U32At(b, w.playlistSet + 8),
            list + U32At(b, list + 4) - w.playlistSet + sumOf(playlists))
      << "playlist data set";
  if (w.playlists.empty()) return;
  const auto& master = w.playlists[0];
  for (std::size_t i = 2; i < master.strings.size(); ++i) {
    const std::size_t at = master.strings[i];
    const std::uint32_t type = U32At(b, at + 12);
    if (type == 53) continue;
    if (type != 52 && U32At(b, at + 8) != 72 + 4 * std::size_t{U32At(b, at + 28)}) continue;
    EXPECT_EQ(U32At(b, at + 28), w.tracks.size()) << "sort index entries";
    EXPECT_EQ(U32At(b, at + 8), 72 + 4 * w.tracks.size()) << "sort index length";
  }
}

// The track ids of a playlist's items, in order.
inline std::vector<std::uint32_t> ItemIds(const ByteVector& b, const WalkedPlaylist& playlist) {
  std::vector<std::uint32_t> ids;
  for (std::size_t item : playlist.items) ids.push_back(U32At(b, item + 24));
  return ids;
}

}  // namespace halyard::test
