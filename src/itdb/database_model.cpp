#include "itdb/database_model.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

#include "itdb/byte_view.h"
#include "itdb/layout.h"
#include "text/little_endian.h"
#include "text/utf8.h"

namespace halyard::itdb::model {
namespace {

// Shortest headers: through the fields the parse reads and serialising writes.
constexpr std::uint32_t kMinDatabaseHeader = mhbd::kMinHeader;  // through dataSetCount
constexpr std::uint32_t kMinDataSetHeader = mhsd::kMinHeader;   // through dataSetType
constexpr std::uint32_t kMinStringsHeader = 16;                 // through stringCount
constexpr std::uint32_t kMinPlaylistHeader = mhyp::kMinHeader;  // through itemCount
constexpr std::uint32_t kMinItemHeader = mhip::kMinHeader;      // through trackId
// The same offset in mhit, mhip, mhia and mhii; and mhyp's strings.
constexpr std::size_t kStringCount = mhit::kStringCount;
constexpr std::size_t kItemCount = mhyp::kItemCount;
constexpr std::size_t kMasterFlag = mhyp::kMasterFlag;
// Lists and playlists have room for one more record, so that adding a track moves none of the
// records already there.
constexpr std::size_t kRoomToAdd = 1;
// Text string records say UTF-8 here in some databases; every other value is UTF-16LE.
constexpr std::uint32_t kEncodingUtf8 = 2;

// The image every record of one parse refers to.
using Image = std::shared_ptr<const std::byte[]>;

// Reads records from one parent, front to back. Every record handed out lies inside the parent
// and is at least one minimal header long, so the walk always advances and ends.
class Reader {
 public:
  Reader(const Image& image, const ByteView& parent, std::size_t offset = 0)
      : image_(image), parent_(parent), offset_(offset) {}

  [[nodiscard]] const Image& image() const { return image_; }
  [[nodiscard]] std::size_t offset() const { return offset_; }
  [[nodiscard]] ByteView Rest() const { return *parent_.Sub(offset_, parent_.size() - offset_); }
  // At most how many records the rest can hold: a bound on a count read from the file.
  [[nodiscard]] std::size_t RoomFor(std::uint32_t count) const {
    return std::min<std::size_t>(count, (parent_.size() - offset_) / record::kMinHeader);
  }
  [[nodiscard]] RecordBytes Refer(const ByteView& view) const {
    return RecordBytes(image_, view.bytes());
  }

  // The next record with a header and a total length: its tag checked, its header at least
  // `minHeader` and within the record, the record within the parent. `view` is the record.
  struct Found {
    ByteView view;
    std::uint32_t headerLength = 0;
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
  [[nodiscard]] bool NextString(std::vector<Record>& into) {
    const auto found = parent_.U32LE(offset_ + record::kTag);
    const auto totalLength = parent_.U32LE(offset_ + record::kTotalLength);
    if (!found || *found != mhod::kTag || !totalLength || *totalLength < mhod::kMinHeader) {
      return false;
    }
    const auto view = parent_.Sub(offset_, *totalLength);
    if (!view) return false;
    offset_ += *totalLength;
    Record& string = into.emplace_back();
    string.kind = Kind::String;
    string.header = Refer(*view);
    return true;
  }

 private:
  const Image& image_;
  ByteView parent_;
  std::size_t offset_;
};

// The header of `found` as a record of `kind`, children still to come.
Record Start(const Reader& reader, Kind kind, const Reader::Found& found) {
  Record record;
  record.kind = kind;
  record.header = reader.Refer(*found.view.Sub(0, found.headerLength));
  return record;
}

// Reads `count` string records into `record.children`.
bool ReadStrings(Reader& reader, std::uint32_t count, Record& record) {
  record.children.reserve(record.children.size() + reader.RoomFor(count));
  for (std::uint32_t i = 0; i < count; ++i) {
    if (!reader.NextString(record.children)) return false;
  }
  return true;
}

// What is left of a record after its children.
void KeepTail(const Reader& reader, Record& record) {
  record.tail = reader.Refer(reader.Rest());
}

std::optional<std::uint32_t> CountField(const ByteView& view, std::size_t offset) {
  const auto count = view.I32LE(offset);
  if (!count || *count < 0) return std::nullopt;
  return static_cast<std::uint32_t>(*count);
}

// A track, album or artist: a header and its string records.
bool ReadWithStrings(Reader& list, Kind kind, std::uint32_t tag, std::uint32_t minHeader,
                     std::vector<Record>& into) {
  const auto found = list.Next(tag, minHeader);
  if (!found) return false;
  const auto count = CountField(found->view, kStringCount);
  if (!count) return false;
  Record& record = into.emplace_back(Start(list, kind, *found));
  Reader strings(list.image(), found->view, found->headerLength);
  if (!ReadStrings(strings, *count, record)) return false;
  KeepTail(strings, record);
  return true;
}

bool ReadItem(Reader& playlist, std::vector<Record>& into) {
  const auto found = playlist.Next(mhip::kTag, kMinItemHeader);
  if (!found) return false;
  const auto count = CountField(found->view, kStringCount);
  if (!count) return false;
  Record& item = into.emplace_back(Start(playlist, Kind::Item, *found));
  if (found->view.size() == found->headerLength && *count > 0) {
    item.stringsOutside = true;
    return ReadStrings(playlist, *count, item);
  }
  Reader strings(playlist.image(), found->view, found->headerLength);
  if (!ReadStrings(strings, *count, item)) return false;
  KeepTail(strings, item);
  return true;
}

bool ReadPlaylist(Reader& list, std::vector<Record>& into) {
  const auto found = list.Next(mhyp::kTag, kMinPlaylistHeader);
  if (!found) return false;
  const auto strings = CountField(found->view, kStringCount);
  const auto items = CountField(found->view, kItemCount);
  if (!strings || !items) return false;
  Record& playlist = into.emplace_back(Start(list, Kind::Playlist, *found));
  Reader children(list.image(), found->view, found->headerLength);
  if (!ReadStrings(children, *strings, playlist)) return false;
  playlist.children.reserve(playlist.children.size() + children.RoomFor(*items) + kRoomToAdd);
  for (std::uint32_t i = 0; i < *items; ++i) {
    if (!ReadItem(children, playlist.children)) return false;
  }
  KeepTail(children, playlist);
  return true;
}

// What a data set of a known type holds.
struct ListKind {
  std::uint32_t listTag;
  std::uint32_t childTag;
  Kind childKind;
  std::uint32_t childMinHeader;
};

std::optional<ListKind> ListKindOf(std::uint32_t dataSetType) {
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
      return ListKind{mhli::kTag, mhii::kTag, Kind::Artist, kMinStringsHeader};
    default:
      return std::nullopt;
  }
}

bool ReadList(Reader& body, const ListKind& kind, std::vector<Record>& into) {
  std::int32_t count = 0;
  const auto found = body.NextListHeader(kind.listTag, count);
  if (!found) return false;
  Record& list = into.emplace_back(Start(body, Kind::List, *found));
  list.children.reserve(body.RoomFor(static_cast<std::uint32_t>(count)) + kRoomToAdd);
  for (std::int32_t i = 0; i < count; ++i) {
    const bool read = kind.childKind == Kind::Playlist
                          ? ReadPlaylist(body, list.children)
                          : ReadWithStrings(body, kind.childKind, kind.childTag,
                                            kind.childMinHeader, list.children);
    if (!read) return false;
  }
  return true;
}

bool ReadDataSet(Reader& database, std::vector<Record>& into) {
  const auto found = database.Next(mhsd::kTag, kMinDataSetHeader);
  if (!found) return false;
  Record& dataSet = into.emplace_back(Start(database, Kind::DataSet, *found));
  Reader body(database.image(), found->view, found->headerLength);
  const auto kind = ListKindOf(*found->view.U32LE(mhsd::kDataSetType));
  if (!kind) {
    // A kind of data set the library does not read: its body goes back as it came.
    Record& opaque = dataSet.children.emplace_back();
    opaque.header = body.Refer(body.Rest());
    return true;
  }
  if (!ReadList(body, *kind, dataSet.children)) return false;
  KeepTail(body, dataSet);
  return true;
}

std::optional<Database> Parse(const Image& image, std::span<const std::byte> bytes) {
  const ByteView whole(bytes);
  Reader file(image, whole);
  const auto found = file.Next(mhbd::kTag, kMinDatabaseHeader);
  if (!found || found->view.size() != whole.size()) return std::nullopt;
  const auto count = CountField(found->view, mhbd::kDataSetCount);
  if (!count) return std::nullopt;
  Database database;
  database.root = Start(file, Kind::Database, *found);
  Reader dataSets(image, found->view, found->headerLength);
  database.root.children.reserve(dataSets.RoomFor(*count));
  for (std::uint32_t i = 0; i < *count; ++i) {
    if (!ReadDataSet(dataSets, database.root.children)) return std::nullopt;
  }
  KeepTail(dataSets, database.root);
  return database;
}

// --- serialising ---

std::uint32_t LoadU32(const std::byte* at) {
  return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
         static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

std::uint32_t CountOf(const Record& record, Kind kind) {
  return static_cast<std::uint32_t>(
      std::count_if(record.children.begin(), record.children.end(),
                    [kind](const Record& child) { return child.kind == kind; }));
}

// The fields Serialize writes into a record's header, by kind: (offset, value) pairs.
struct Patch {
  std::size_t offset;
  std::uint32_t value;
};

std::size_t Patches(const Record& record, std::uint32_t totalLength, Patch (&patches)[3]) {
  const auto children = static_cast<std::uint32_t>(record.children.size());
  const std::uint32_t own =
      record.stringsOutside ? static_cast<std::uint32_t>(record.header.size()) : totalLength;
  switch (record.kind) {
    case Kind::Database:
      patches[0] = {record::kTotalLength, totalLength};
      patches[1] = {mhbd::kDataSetCount, children};
      return 2;
    case Kind::DataSet:
      patches[0] = {record::kTotalLength, totalLength};
      return 1;
    case Kind::List:
      patches[0] = {record::kListCount, children};
      return 1;
    case Kind::Track:
    case Kind::Item:
    case Kind::Album:
    case Kind::Artist:
      patches[0] = {record::kTotalLength, own};
      patches[1] = {kStringCount, children};
      return 2;
    case Kind::Playlist:
      patches[0] = {record::kTotalLength, totalLength};
      patches[1] = {kStringCount, CountOf(record, Kind::String)};
      patches[2] = {kItemCount, CountOf(record, Kind::Item)};
      return 3;
    case Kind::String:
      patches[0] = {record::kTotalLength, totalLength};
      return 1;
    case Kind::Opaque:
      return 0;
  }
  return 0;
}

// Assembles the new file. Bytes that still lie in the image they were read from are owed rather
// than copied at once, so that a run of them adjacent in the image (unchanged records) goes out
// as one block copy.
class Writer {
 public:
  explicit Writer(Bytes& out) : out_(out) {}

  // Where the next byte goes in the file.
  [[nodiscard]] std::size_t position() const { return out_.size() + owed_.size(); }

  void Put(const RecordBytes& bytes) {
    if (bytes.empty()) return;
    const std::byte* image = bytes.image();
    if (image != nullptr && image == owedImage_ && owed_.data() + owed_.size() == bytes.data()) {
      owed_ = std::span<const std::byte>(owed_.data(), owed_.size() + bytes.size());
      return;
    }
    Flush();
    if (image != nullptr) {
      owed_ = bytes.span();
      owedImage_ = image;
      return;
    }
    out_.insert(out_.end(), bytes.begin(), bytes.end());
  }

  // Stores `value` at `position` of the file, which is before position().
  void Patch(std::size_t position, std::uint32_t value) {
    if (position + 4 > out_.size()) Flush();
    PutU32LE(out_, position, value);
  }

  void Flush() {
    out_.insert(out_.end(), owed_.begin(), owed_.end());
    owed_ = {};
    owedImage_ = nullptr;
  }

 private:
  Bytes& out_;
  std::span<const std::byte> owed_;
  const std::byte* owedImage_ = nullptr;
};

// Writes `record`, then the fields that describe the tree where they differ from its header's.
bool Write(const Record& record, Writer& out) {
  const std::size_t start = out.position();
  out.Put(record.header);
  for (const Record& child : record.children) {
    if (!Write(child, out)) return false;
  }
  out.Put(record.tail);
  const std::size_t size = out.position() - start;
  if (size > std::numeric_limits<std::uint32_t>::max()) return false;
  Patch patches[3];
  const std::size_t count = Patches(record, static_cast<std::uint32_t>(size), patches);
  for (std::size_t i = 0; i < count; ++i) {
    if (patches[i].offset + 4 > record.header.size()) return false;
    if (LoadU32(record.header.data() + patches[i].offset) != patches[i].value) {
      out.Patch(start + patches[i].offset, patches[i].value);
    }
  }
  return true;
}

ByteView ViewOf(const RecordBytes& bytes) {
  return ByteView(bytes.span());
}

}  // namespace

std::uint32_t Record::tag() const {
  return U32(record::kTag).value_or(0);
}

std::optional<std::uint8_t> Record::U8(std::size_t offset) const {
  if (offset >= header.size()) return std::nullopt;
  return static_cast<std::uint8_t>(header[offset]);
}
std::optional<std::uint16_t> Record::U16(std::size_t offset) const {
  if (offset > header.size() || header.size() - offset < 2) return std::nullopt;
  const std::byte* at = header.data() + offset;
  return static_cast<std::uint16_t>(static_cast<unsigned>(at[0]) | static_cast<unsigned>(at[1])
                                                                       << 8);
}
std::optional<std::uint32_t> Record::U32(std::size_t offset) const {
  if (offset > header.size() || header.size() - offset < 4) return std::nullopt;
  return LoadU32(header.data() + offset);
}
std::optional<std::uint64_t> Record::U64(std::size_t offset) const {
  const auto low = U32(offset);
  const auto high = U32(offset + 4);
  if (!low || !high) return std::nullopt;
  return static_cast<std::uint64_t>(*high) << 32 | *low;
}

bool Record::SetU8(std::size_t offset, std::uint8_t value) {
  if (offset >= header.size()) return false;
  header[offset] = static_cast<std::byte>(value);
  return true;
}
bool Record::SetU16(std::size_t offset, std::uint16_t value) {
  if (offset > header.size() || header.size() - offset < 2) return false;
  return PutU16LE(header.Mutable(), offset, value);
}
bool Record::SetU32(std::size_t offset, std::uint32_t value) {
  if (offset > header.size() || header.size() - offset < 4) return false;
  return PutU32LE(header.Mutable(), offset, value);
}
bool Record::SetU64(std::size_t offset, std::uint64_t value) {
  if (offset > header.size() || header.size() - offset < 8) return false;
  return PutU64LE(header.Mutable(), offset, value);
}

std::size_t Record::SerializedSize() const {
  std::size_t size = header.size() + tail.size();
  for (const Record& child : children) size += child.SerializedSize();
  return size;
}

std::optional<Database> ParseDatabase(std::span<const std::byte> image) {
  std::shared_ptr<std::byte[]> copy(new std::byte[image.size()]);
  if (!image.empty()) std::memcpy(copy.get(), image.data(), image.size());
  return Parse(copy, std::span<const std::byte>(copy.get(), image.size()));
}

std::optional<Database> ParseDatabase(const Buffer& image) {
  return Parse(image.Share(), image.bytes());
}

std::optional<Bytes> Serialize(const Database& database) {
  const std::size_t size = database.root.SerializedSize();
  if (size > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  Bytes out;
  out.reserve(size);
  Writer writer(out);
  if (!Write(database.root, writer)) return std::nullopt;
  writer.Flush();
  return out;
}

std::uint32_t DataSetType(const Record& dataSet) {
  return dataSet.U32(mhsd::kDataSetType).value_or(0);
}

Record* ListOf(Record& dataSet) {
  if (dataSet.children.empty() || dataSet.children.front().kind != Kind::List) return nullptr;
  return &dataSet.children.front();
}
const Record* ListOf(const Record& dataSet) {
  return ListOf(const_cast<Record&>(dataSet));
}

Record* FindDataSet(Database& database, std::uint32_t type) {
  for (Record& dataSet : database.root.children) {
    if (DataSetType(dataSet) == type) return &dataSet;
  }
  return nullptr;
}
const Record* FindDataSet(const Database& database, std::uint32_t type) {
  return FindDataSet(const_cast<Database&>(database), type);
}

Record* FindList(Database& database, std::uint32_t type) {
  Record* dataSet = FindDataSet(database, type);
  return dataSet != nullptr ? ListOf(*dataSet) : nullptr;
}
const Record* FindList(const Database& database, std::uint32_t type) {
  return FindList(const_cast<Database&>(database), type);
}

std::size_t FirstItemIndex(const Record& playlist) {
  const auto first = std::find_if(playlist.children.begin(), playlist.children.end(),
                                  [](const Record& child) { return child.kind != Kind::String; });
  return static_cast<std::size_t>(first - playlist.children.begin());
}

std::span<const Record> PlaylistStrings(const Record& playlist) {
  return std::span<const Record>(playlist.children).first(FirstItemIndex(playlist));
}
std::span<const Record> PlaylistItems(const Record& playlist) {
  return std::span<const Record>(playlist.children).subspan(FirstItemIndex(playlist));
}

bool IsMaster(const Record& playlist) {
  return playlist.U8(kMasterFlag).value_or(0) == 1;
}

std::uint32_t StringType(const Record& string) {
  return string.U32(mhod::kStringType).value_or(0);
}

std::optional<std::u16string> TextOf(const Record& string) {
  const ByteView view = ViewOf(string.header);
  const auto encoding = view.U32LE(mhod::kTextEncoding);
  const auto length = view.U32LE(mhod::kStringLength);
  if (!encoding || !length || !view.Contains(mhod::kText, *length)) return std::nullopt;
  if (*encoding == kEncodingUtf8) {
    const auto bytes = view.bytes().subspan(mhod::kText, *length);
    return FromUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }
  std::u16string text(*length / 2, u'\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    text[i] = static_cast<char16_t>(*view.U16LE(mhod::kText + 2 * i));
  }
  return text;
}

std::u16string ChildText(const Record& record, std::uint32_t type) {
  for (auto child = record.children.rbegin(); child != record.children.rend(); ++child) {
    if (child->kind == Kind::String && StringType(*child) == type) {
      return TextOf(*child).value_or(std::u16string());
    }
  }
  return {};
}

Record MakeRecord(Kind kind, std::uint32_t tag, std::uint32_t headerLength) {
  Record record;
  record.kind = kind;
  record.header.assign(std::max<std::uint32_t>(headerLength, record::kMinHeader), std::byte{0});
  record.SetU32(record::kTag, tag);
  record.SetU32(record::kHeaderLength, static_cast<std::uint32_t>(record.header.size()));
  return record;
}

Record MakeTextString(std::uint32_t type, std::u16string_view text) {
  Record string = MakeRecord(Kind::String, mhod::kTag, mhod::kHeaderSize);
  string.header.resize(mhod::kTextHeaderSize + 2 * text.size(), std::byte{0});
  string.SetU32(mhod::kStringType, type);
  string.SetU32(mhod::kTextEncoding, mhod::kValueEncodingUtf16);
  string.SetU32(mhod::kStringLength, static_cast<std::uint32_t>(2 * text.size()));
  string.SetU32(mhod::kTextFlag, mhod::kValueTextFlag);
  for (std::size_t i = 0; i < text.size(); ++i) {
    string.SetU16(mhod::kText + 2 * i, static_cast<std::uint16_t>(text[i]));
  }
  return string;
}

}  // namespace halyard::itdb::model
