// The one reading of a database image's records, and with it the one definition of a damaged
// database. WalkDatabase checks every record as the model's description says (database_model.h:
// tags, header lengths, records inside their parents, counts their records fill) and tells a
// visitor what it finds, in file order, without allocating. The model builds its tree from these
// events; the listings keep only the few fields they report, so that answering them costs a walk
// and no tree. Whatever a visitor keeps, the image is accepted or refused the same way.
//
// A visitor has these members (each called only for records that passed their checks so far; a
// walk that then fails returns false, so a visitor must not act on what it saw before that):
//   void Open(Kind kind, const ByteView& header);  a record with children starts (its own header)
//   void Reserve(std::size_t more);    the open record will have at most `more` children more
//   void StringsOutside();             the open item's strings follow it inside its playlist
//   void String(const ByteView& string);  a string record (the whole of it) of the open record
//   void Opaque(const ByteView& body);    the body of a data set of a type the library reads not
//   void Close(const ByteView& tail);  the open record ends; `tail` is what follows its children
//                                      inside it (empty for lists and items with outside strings)
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "itdb/byte_view.h"
#include "itdb/database_model.h"
#include "itdb/layout.h"

namespace halyard::itdb::model {

namespace walk {

inline constexpr std::uint32_t kMhli = FourCc("mhli", ByteOrder::LittleEndian);
inline constexpr std::uint32_t kMhii = FourCc("mhii", ByteOrder::LittleEndian);

// Shortest headers: through the fields the walk reads and serialising writes.
inline constexpr std::uint32_t kMinDatabaseHeader = mhbd::kMinHeader;  // through dataSetCount
inline constexpr std::uint32_t kMinDataSetHeader = mhsd::kMinHeader;   // through dataSetType
inline constexpr std::uint32_t kMinStringsHeader = 16;                 // through stringCount
inline constexpr std::uint32_t kMinPlaylistHeader = mhyp::kMinHeader;  // through itemCount
inline constexpr std::uint32_t kMinItemHeader = mhip::kMinHeader;      // through trackId
inline constexpr std::size_t kStringCount = 12;  // mhit, mhip, mhia, mhii; and mhyp's strings
inline constexpr std::size_t kItemCount = mhyp::kItemCount;
// Lists and playlists have room for one more record, so that adding a track moves none of the
// records already there.
inline constexpr std::size_t kRoomToAdd = 1;

// Reads records from one parent, front to back. Every record handed out lies inside the parent
// and is at least one minimal header long, so the walk always advances and ends.
class Reader {
 public:
  explicit Reader(const ByteView& parent, std::size_t offset = 0)
      : parent_(parent), offset_(offset) {}

  // Where the next record starts in the parent.
  [[nodiscard]] std::size_t offset() const { return offset_; }
  [[nodiscard]] ByteView Rest() const { return *parent_.Sub(offset_, parent_.size() - offset_); }
  // At most how many records the rest can hold: a bound on a count read from the file.
  [[nodiscard]] std::size_t RoomFor(std::uint32_t count) const {
    return std::min<std::size_t>(count, (parent_.size() - offset_) / record::kMinHeader);
  }

  // The next record with a header and a total length: its tag checked, its header at least
  // `minHeader` and within the record, the record within the parent. `view` is the record.
  struct Found {
    ByteView view;
    std::uint32_t headerLength = 0;
    [[nodiscard]] ByteView Header() const { return *view.Sub(0, headerLength); }
  };
  [[nodiscard]] std::optional<Found> Next(std::uint32_t tag, std::uint32_t minHeader) {
    const auto found = parent_.U32LE(offset_ + record::kTag);
    const auto headerLength = parent_.U32LE(offset_ + record::kHeaderLength);
    const auto totalLength = parent_.U32LE(offset_ + record::kTotalLength);
    if (!found || *found != tag || !headerLength || !totalLength) return std::nullopt;
    if (*headerLength < minHeader || *headerLength > *totalLength) return std::nullopt;
    const auto view = parent_.Sub(offset_, *totalLength);
    if (!view) return std::nullopt;
    offset_ += *totalLength;
    return Found{*view, *headerLength};
  }

  // A list header: tag, header inside the parent, a count that is not negative.
  [[nodiscard]] std::optional<Found> NextListHeader(std::uint32_t tag, std::int32_t& count) {
    const auto found = parent_.U32LE(offset_ + record::kTag);
    const auto headerLength = parent_.U32LE(offset_ + record::kHeaderLength);
    const auto listCount = parent_.I32LE(offset_ + record::kListCount);
    if (!found || *found != tag || !headerLength || !listCount || *listCount < 0) {
      return std::nullopt;
    }
    if (*headerLength < record::kMinHeader) return std::nullopt;
    const auto view = parent_.Sub(offset_, *headerLength);
    if (!view) return std::nullopt;
    offset_ += *headerLength;
    count = *listCount;
    return Found{*view, *headerLength};
  }

  // A string record: the whole record, its header relied on for nothing.
  [[nodiscard]] std::optional<ByteView> NextString() {
    const auto found = parent_.U32LE(offset_ + record::kTag);
    const auto totalLength = parent_.U32LE(offset_ + record::kTotalLength);
    if (!found || *found != mhod::kTag || !totalLength || *totalLength < mhod::kMinHeader) {
      return std::nullopt;
    }
    const auto view = parent_.Sub(offset_, *totalLength);
    if (!view) return std::nullopt;
    offset_ += *totalLength;
    return view;
  }

 private:
  ByteView parent_;
  std::size_t offset_;
};

inline std::optional<std::uint32_t> CountField(const ByteView& view, std::size_t offset) {
  const auto count = view.I32LE(offset);
  if (!count || *count < 0) return std::nullopt;
  return static_cast<std::uint32_t>(*count);
}

// What a data set of a known type holds.
struct ListKind {
  std::uint32_t listTag;
  std::uint32_t childTag;
  Kind childKind;
  std::uint32_t childMinHeader;
};

inline std::optional<ListKind> ListKindOf(std::uint32_t dataSetType) {
  switch (dataSetType) {
    case data_set::kTracks:
      return ListKind{mhlt::kTag, mhit::kTag, Kind::Track, mhit::kMinHeader};
    case data_set::kPlaylists:
    case data_set::kPodcasts:
    case data_set::kSmartPlaylists:
      return ListKind{mhlp::kTag, mhyp::kTag, Kind::Playlist, kMinPlaylistHeader};
    case data_set::kAlbums:
      return ListKind{mhla::kTag, mhia::kTag, Kind::Album, kMinStringsHeader};
    case data_set::kArtists:
      return ListKind{kMhli, kMhii, Kind::Artist, kMinStringsHeader};
    default:
      return std::nullopt;
  }
}

template <typename Visitor>
class DatabaseWalk {
 public:
  explicit DatabaseWalk(Visitor& visitor) : visitor_(visitor) {}

  // Walks the one data set that `record` is (of an image the whole walk accepted, or any bytes):
  // the events of its records alone.
  bool DataSetAt(const ByteView& record) {
    Reader reader(record);
    return DataSet(reader);
  }

  bool Run(std::span<const std::byte> image) {
    const ByteView whole(image);
    Reader file(whole);
    const auto found = file.Next(mhbd::kTag, kMinDatabaseHeader);
    if (!found || found->view.size() != whole.size()) return false;
    const auto count = CountField(found->view, mhbd::kDataSetCount);
    if (!count) return false;
    visitor_.Open(Kind::Database, found->Header());
    Reader dataSets(found->view, found->headerLength);
    visitor_.Reserve(dataSets.RoomFor(*count));
    for (std::uint32_t i = 0; i < *count; ++i) {
      if (!DataSet(dataSets)) return false;
    }
    visitor_.Close(dataSets.Rest());
    return true;
  }

 private:
  // `count` string records of the open record.
  bool Strings(Reader& reader, std::uint32_t count) {
    visitor_.Reserve(reader.RoomFor(count));
    for (std::uint32_t i = 0; i < count; ++i) {
      const auto string = reader.NextString();
      if (!string) return false;
      visitor_.String(*string);
    }
    return true;
  }

  // A track, album or artist: a header and its string records.
  bool WithStrings(Reader& list, Kind kind, std::uint32_t tag, std::uint32_t minHeader) {
    const auto found = list.Next(tag, minHeader);
    if (!found) return false;
    const auto count = CountField(found->view, kStringCount);
    if (!count) return false;
    visitor_.Open(kind, found->Header());
    Reader strings(found->view, found->headerLength);
    if (!Strings(strings, *count)) return false;
    visitor_.Close(strings.Rest());
    return true;
  }

  bool Item(Reader& playlist) {
    const auto found = playlist.Next(mhip::kTag, kMinItemHeader);
    if (!found) return false;
    const auto count = CountField(found->view, kStringCount);
    if (!count) return false;
    visitor_.Open(Kind::Item, found->Header());
    if (found->view.size() == found->headerLength && *count > 0) {
      visitor_.StringsOutside();
      if (!Strings(playlist, *count)) return false;
      visitor_.Close(ByteView());
      return true;
    }
    Reader strings(found->view, found->headerLength);
    if (!Strings(strings, *count)) return false;
    visitor_.Close(strings.Rest());
    return true;
  }

  bool Playlist(Reader& list) {
    const auto found = list.Next(mhyp::kTag, kMinPlaylistHeader);
    if (!found) return false;
    const auto strings = CountField(found->view, kStringCount);
    const auto items = CountField(found->view, kItemCount);
    if (!strings || !items) return false;
    visitor_.Open(Kind::Playlist, found->Header());
    Reader children(found->view, found->headerLength);
    if (!Strings(children, *strings)) return false;
    visitor_.Reserve(children.RoomFor(*items) + kRoomToAdd);
    for (std::uint32_t i = 0; i < *items; ++i) {
      if (!Item(children)) return false;
    }
    visitor_.Close(children.Rest());
    return true;
  }

  bool List(Reader& body, const ListKind& kind) {
    std::int32_t count = 0;
    const auto found = body.NextListHeader(kind.listTag, count);
    if (!found) return false;
    visitor_.Open(Kind::List, found->view);
    visitor_.Reserve(body.RoomFor(static_cast<std::uint32_t>(count)) + kRoomToAdd);
    for (std::int32_t i = 0; i < count; ++i) {
      const bool read = kind.childKind == Kind::Playlist
                            ? Playlist(body)
                            : WithStrings(body, kind.childKind, kind.childTag, kind.childMinHeader);
      if (!read) return false;
    }
    // What follows the list's records is its data set's tail.
    visitor_.Close(ByteView());
    return true;
  }

  bool DataSet(Reader& database) {
    const auto found = database.Next(mhsd::kTag, kMinDataSetHeader);
    if (!found) return false;
    visitor_.Open(Kind::DataSet, found->Header());
    Reader body(found->view, found->headerLength);
    const auto kind = ListKindOf(*found->view.U32LE(mhsd::kDataSetType));
    if (!kind) {
      // A kind of data set the library does not read: its body goes back as it came.
      visitor_.Opaque(body.Rest());
      visitor_.Close(ByteView());
      return true;
    }
    if (!List(body, *kind)) return false;
    visitor_.Close(body.Rest());
    return true;
  }

  Visitor& visitor_;
};

}  // namespace walk

// Walks `image` as above; false when it is damaged.
template <typename Visitor>
[[nodiscard]] bool WalkDatabase(std::span<const std::byte> image, Visitor& visitor) {
  return walk::DatabaseWalk<Visitor>(visitor).Run(image);
}

// Walks the data set `record` alone, as WalkDatabase walks it inside its image.
template <typename Visitor>
[[nodiscard]] bool WalkDataSet(const ByteView& record, Visitor& visitor) {
  return walk::DatabaseWalk<Visitor>(visitor).DataSetAt(record);
}

}  // namespace halyard::itdb::model
