#include "db_builder.h"

#include <cstdio>
#include <cstdlib>

#include "text/little_endian.h"

namespace halyard::test {
namespace {

// Header sizes of the device software's own databases.
constexpr std::uint32_t kDatabaseHeader = 104;
constexpr std::uint32_t kDataSetHeader = 96;
constexpr std::uint32_t kListHeader = 92;
constexpr std::uint32_t kPlaylistHeader = 108;
constexpr std::uint32_t kItemHeader = 76;
constexpr std::uint32_t kItemData = 44;
constexpr std::uint32_t kPlaylistSettings = 648;  // the type 100 record after a playlist's title
constexpr std::uint32_t kAlbumItem = 88;
constexpr std::uint32_t kTimeStamp = 0xC1234567u;

[[noreturn]] void OutOfRange(std::size_t offset, std::size_t size) {
  std::fprintf(stderr, "db_builder: offset %zu outside %zu bytes\n", offset, size);
  std::abort();
}

class Writer {
 public:
  std::size_t size() const { return bytes_.size(); }
  ByteVector& bytes() { return bytes_; }

  std::size_t Tag(const char (&tag)[5]) {
    const std::size_t start = bytes_.size();
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<std::byte>(tag[i]));
    return start;
  }
  void U16(std::uint16_t value) {
    bytes_.resize(bytes_.size() + 2);
    PutU16LE(bytes_, bytes_.size() - 2, value);
  }
  void U32(std::uint32_t value) {
    bytes_.resize(bytes_.size() + 4);
    PutU32LE(bytes_, bytes_.size() - 4, value);
  }
  void Zeros(std::size_t count) { bytes_.insert(bytes_.end(), count, std::byte{0}); }
  // Zeros up to `length` bytes after `start`.
  void PadTo(std::size_t start, std::size_t length) {
    if (size() < start + length) Zeros(start + length - size());
  }
  void Text(const std::u16string& text) {
    for (char16_t unit : text) U16(static_cast<std::uint16_t>(unit));
  }
  void Append(const ByteVector& more) { bytes_.insert(bytes_.end(), more.begin(), more.end()); }
  // Writes the length of everything since `start` at `start` + 8.
  void CloseRecord(std::size_t start) {
    SetU32(bytes_, start + 8, static_cast<std::uint32_t>(size() - start));
  }

 private:
  ByteVector bytes_;
};

std::size_t DataSetHeader(Writer& w, std::uint32_t type) {
  const std::size_t start = w.Tag("mhsd");
  w.U32(kDataSetHeader);
  w.U32(0);  // total length, closed later
  w.U32(type);
  w.PadTo(start, kDataSetHeader);
  return start;
}

std::size_t ListHeader(Writer& w, const char (&tag)[5], std::uint32_t count) {
  const std::size_t start = w.Tag(tag);
  w.U32(kListHeader);
  w.U32(count);
  w.PadTo(start, kListHeader);
  return start;
}

std::size_t TextRecord(Writer& w, std::int32_t type, const std::u16string& text) {
  const std::size_t start = w.Tag("mhod");
  const auto length = static_cast<std::uint32_t>(text.size() * 2);
  w.U32(24);
  w.U32(40 + length);
  w.U32(static_cast<std::uint32_t>(type));
  w.U32(0);
  w.U32(0);
  w.U32(1);  // UTF-16
  w.U32(length);
  w.U32(1);
  w.U32(0);
  w.Text(text);
  return start;
}

std::size_t PlaylistSettings(Writer& w) {
  const std::size_t start = w.Tag("mhod");
  w.U32(24);
  w.U32(kPlaylistSettings);
  w.U32(100);
  w.PadTo(start, kPlaylistSettings);
  return start;
}

// Positions 0..n-1 in reverse, so that a rewrite that resets an index shows.
std::size_t SortIndex(Writer& w, std::uint32_t sortField, std::uint32_t trackCount,
                      std::uint32_t type = 52) {
  const std::size_t start = w.Tag("mhod");
  w.U32(24);
  w.U32(72 + 4 * trackCount);
  w.U32(type);
  w.U32(0);
  w.U32(0);
  w.U32(sortField);
  w.U32(trackCount);
  w.Zeros(40);
  for (std::uint32_t i = 0; i < trackCount; ++i) w.U32(trackCount - 1 - i);
  return start;
}

// One entry (letter, start, count) per track.
std::size_t JumpTable(Writer& w, std::uint32_t sortField, std::uint32_t trackCount) {
  const std::size_t start = w.Tag("mhod");
  w.U32(24);
  w.U32(40 + 12 * trackCount);
  w.U32(53);
  w.U32(0);
  w.U32(0);
  w.U32(sortField);
  w.U32(trackCount);
  w.Zeros(8);
  for (std::uint32_t i = 0; i < trackCount; ++i) {
    w.U16(static_cast<std::uint16_t>(u'A' + i % 26));
    w.U16(0);
    w.U32(i);
    w.U32(1);
  }
  return start;
}

// 356 bytes of type 102, as the desktop software writes among the master playlist's records:
// no index (0 where a sort index has its entry count), its body a pattern that shows any change.
std::size_t OpaqueRecord(Writer& w) {
  const std::size_t start = w.Tag("mhod");
  w.U32(24);
  w.U32(356);
  w.U32(102);
  w.U32(0);
  w.U32(0);
  w.U32(0x00010203u);
  w.U32(0);
  for (std::uint32_t i = 32; i < 356; i += 4) w.U32(0xA5000000u + i);
  return start;
}

std::size_t MasterRecord(Writer& w, MasterIndex kind, std::uint32_t field,
                         std::uint32_t trackCount) {
  switch (kind) {
    case MasterIndex::Sort:
      return SortIndex(w, field, trackCount);
    case MasterIndex::Jump:
      return JumpTable(w, field, trackCount);
    case MasterIndex::Opaque:
      return OpaqueRecord(w);
    case MasterIndex::SortOfOtherType:
      return SortIndex(w, field, trackCount, 77);
  }
  return kNoPosition;
}

std::size_t Track(Writer& w, const TrackShape& track, std::vector<std::size_t>& strings) {
  const std::size_t start = w.Tag("mhit");
  const auto stringCount = static_cast<std::uint32_t>(
      (track.title ? 1 : 0) + track.otherStrings.size() + (track.location ? 1 : 0));
  w.U32(track.headerLength);
  w.U32(0);  // total length, closed below
  w.U32(stringCount);
  w.U32(static_cast<std::uint32_t>(track.id));
  w.U32(1);  // visible
  w.U32(track.fileType);
  w.U32(0);
  w.U32(kTimeStamp);  // modified
  w.U32(track.fileSize);
  w.U32(180000);  // play time
  w.PadTo(start, track.headerLength);
  if (track.title) strings.push_back(TextRecord(w, 1, *track.title));
  for (const auto& [type, text] : track.otherStrings) strings.push_back(TextRecord(w, type, text));
  if (track.location) strings.push_back(TextRecord(w, 2, *track.location));
  w.CloseRecord(start);
  return start;
}

std::size_t Item(Writer& w, std::int32_t trackId, std::uint32_t itemId, std::uint32_t position) {
  const std::size_t start = w.Tag("mhip");
  w.U32(kItemHeader);
  w.U32(kItemHeader + kItemData);
  w.U32(1);  // one item data record
  w.U32(0);
  w.U32(itemId);
  w.U32(static_cast<std::uint32_t>(trackId));
  w.U32(kTimeStamp);
  w.PadTo(start, kItemHeader);
  const std::size_t data = w.Tag("mhod");
  w.U32(24);
  w.U32(kItemData);
  w.U32(100);
  w.U32(0);
  w.U32(0);
  w.U32(position);
  w.PadTo(data, kItemData);
  return start;
}

struct PlaylistLayout {
  std::size_t start;
  std::vector<std::size_t> strings;
  std::vector<std::size_t> items;
};

PlaylistLayout Playlist(Writer& w, const std::u16string& name,
                        const std::vector<std::int32_t>& items,
                        const std::vector<MasterIndex>* indexes, std::uint32_t trackCount,
                        std::uint32_t playlistId, std::uint32_t& nextItemId) {
  PlaylistLayout layout;
  layout.start = w.Tag("mhyp");
  const auto stringCount = static_cast<std::uint32_t>(2 + (indexes ? indexes->size() : 0));
  w.U32(kPlaylistHeader);
  w.U32(0);
  w.U32(stringCount);
  w.U32(static_cast<std::uint32_t>(items.size()));
  w.U32(indexes != nullptr ? 1 : 0);  // master flag
  w.U32(kTimeStamp);
  w.U32(0x10000000u + playlistId);  // playlist id, 64-bit
  w.U32(0x01234567u);
  w.PadTo(layout.start, kPlaylistHeader);
  layout.strings.push_back(TextRecord(w, 1, name));
  layout.strings.push_back(PlaylistSettings(w));
  if (indexes != nullptr) {
    std::uint32_t field = 3;
    for (MasterIndex kind : *indexes) {
      layout.strings.push_back(MasterRecord(w, kind, field, trackCount));
      ++field;
    }
  }
  std::uint32_t position = 0;
  for (std::int32_t id : items) layout.items.push_back(Item(w, id, nextItemId++, position++));
  w.CloseRecord(layout.start);
  return layout;
}

std::u16string Utf16Number(long value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

}  // namespace

BuiltDatabase BuildDatabase(const DatabaseShape& shape) {
  Writer w;
  Positions at;
  const bool albums = shape.dataSetCount >= 4;
  const bool copy = shape.dataSetCount >= 3;

  const std::size_t header = w.Tag("mhbd");
  w.U32(kDatabaseHeader);
  w.U32(0);
  w.U32(1);
  w.U32(0x19);  // version
  w.U32(static_cast<std::uint32_t>(shape.dataSetCount));
  w.U32(0x89ABCDEFu);  // database id, 64-bit
  w.U32(0x01234567u);
  w.U32(2);
  w.PadTo(header, kDatabaseHeader);

  if (albums) {
    at.albumList = DataSetHeader(w, 4);
    at.albumListHeader = ListHeader(w, "mhla", static_cast<std::uint32_t>(shape.albumItems));
    for (int i = 0; i < shape.albumItems; ++i) {
      const std::size_t item = w.Tag("mhia");
      w.U32(kAlbumItem);
      w.U32(kAlbumItem);
      w.U32(0);
      w.U32(static_cast<std::uint32_t>(1000 + i));
      w.U32(0);
      w.U32(0);
      w.U32(2);
      w.PadTo(item, kAlbumItem);
    }
    w.CloseRecord(at.albumList);
  }

  at.trackList = DataSetHeader(w, 1);
  at.trackListHeader = ListHeader(w, "mhlt", static_cast<std::uint32_t>(shape.tracks.size()));
  for (const TrackShape& track : shape.tracks) {
    at.trackStrings.emplace_back();
    at.tracks.push_back(Track(w, track, at.trackStrings.back()));
  }
  w.CloseRecord(at.trackList);

  at.playlistSet = DataSetHeader(w, copy ? 3 : 2);
  at.playlistListHeader =
      ListHeader(w, "mhlp", static_cast<std::uint32_t>(1 + shape.playlists.size()));
  std::vector<std::int32_t> master;
  if (shape.masterItems) {
    master = *shape.masterItems;
  } else {
    for (const TrackShape& track : shape.tracks) master.push_back(track.id);
  }
  const auto trackCount = static_cast<std::uint32_t>(shape.tracks.size());
  std::uint32_t nextItemId = 5000;
  std::uint32_t playlistId = 0;
  auto add = [&](const PlaylistLayout& layout) {
    at.playlists.push_back(layout.start);
    at.playlistStrings.push_back(layout.strings);
    at.playlistItems.push_back(layout.items);
  };
  add(Playlist(w, u"iPod", master, &shape.masterIndexes, trackCount, playlistId++, nextItemId));
  for (const PlaylistShape& playlist : shape.playlists) {
    add(Playlist(w, playlist.name, playlist.items, nullptr, trackCount, playlistId++, nextItemId));
  }
  w.CloseRecord(at.playlistSet);

  if (copy) {
    at.playlistCopy = w.size();
    ByteVector set(w.bytes().begin() + static_cast<std::ptrdiff_t>(at.playlistSet),
                   w.bytes().end());
    w.Append(set);
    SetU32(w.bytes(), at.playlistCopy + 12, 2);
  }
  if (shape.dataSetCount >= 5) {
    at.extraSet = DataSetHeader(w, 5);
    ListHeader(w, "mhlp", 0);
    w.CloseRecord(at.extraSet);
  }
  w.CloseRecord(header);
  return BuiltDatabase{std::move(w.bytes()), std::move(at)};
}

TrackShape SimpleTrack(std::int32_t id, std::u16string title) {
  TrackShape track;
  track.id = id;
  track.title = std::move(title);
  track.location = u":iPod_Control:Music:F00:T" + Utf16Number(id) + u".mp3";
  track.fileSize = 1000 + static_cast<std::uint32_t>(id);
  return track;
}

std::vector<TrackShape> SimpleTracks(int count, std::int32_t first) {
  std::vector<TrackShape> tracks;
  for (int i = 0; i < count; ++i) {
    const std::int32_t id = first + i;
    tracks.push_back(SimpleTrack(id, u"Track " + Utf16Number(id)));
  }
  return tracks;
}

std::uint32_t U32At(const ByteVector& bytes, std::size_t offset) {
  if (offset > bytes.size() || bytes.size() - offset < 4) OutOfRange(offset, bytes.size());
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) {
    value = value << 8 | static_cast<std::uint32_t>(bytes[offset + static_cast<std::size_t>(i)]);
  }
  return value;
}

std::uint16_t U16At(const ByteVector& bytes, std::size_t offset) {
  if (offset > bytes.size() || bytes.size() - offset < 2) OutOfRange(offset, bytes.size());
  return static_cast<std::uint16_t>(static_cast<unsigned>(bytes[offset]) |
                                    static_cast<unsigned>(bytes[offset + 1]) << 8);
}

void SetU32(ByteVector& bytes, std::size_t offset, std::uint32_t value) {
  if (!PutU32LE(bytes, offset, value)) OutOfRange(offset, bytes.size());
}

std::u16string Utf16At(const ByteVector& bytes, std::size_t offset, std::size_t byteLength) {
  if (offset > bytes.size() || bytes.size() - offset < byteLength) {
    OutOfRange(offset, bytes.size());
  }
  std::u16string text;
  for (std::size_t i = 0; i + 1 < byteLength; i += 2) {
    text.push_back(static_cast<char16_t>(U16At(bytes, offset + i)));
  }
  return text;
}

std::string TagAt(const ByteVector& bytes, std::size_t offset) {
  if (offset > bytes.size() || bytes.size() - offset < 4) OutOfRange(offset, bytes.size());
  std::string tag;
  for (std::size_t i = 0; i < 4; ++i) tag.push_back(static_cast<char>(bytes[offset + i]));
  return tag;
}

ByteVector WithHeaderLength(ByteVector bytes, std::uint32_t headerLength) {
  const std::uint32_t old = U32At(bytes, 4);
  if (headerLength > old) {
    bytes.insert(bytes.begin() + old, headerLength - old, std::byte{0});
    SetU32(bytes, 4, headerLength);
    SetU32(bytes, 8, static_cast<std::uint32_t>(bytes.size()));
  }
  return bytes;
}

}  // namespace halyard::test
