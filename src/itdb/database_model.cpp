#include "itdb/database_model.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

#include "itdb/byte_view.h"
#include "itdb/layout.h"
#include "itdb/record_walk.h"
#include "text/little_endian.h"
#include "text/utf8.h"

namespace halyard::itdb::model {
namespace {

using walk::kStringCount;
constexpr std::size_t kItemCount = mhyp::kItemCount;
constexpr std::size_t kMasterFlag = mhyp::kMasterFlag;
// Text string records say UTF-8 here in some databases; every other value is UTF-16LE.
constexpr std::uint32_t kEncodingUtf8 = 2;

// The image every record of one parse refers to.
using Image = std::shared_ptr<const std::byte[]>;

// Builds the tree from the walk's events: each record refers to its bytes in `image`.
class TreeBuilder {
 public:
  explicit TreeBuilder(Image image) : image_(std::move(image)) {}

  void Open(Kind kind, const ByteView& header) {
    Record& record = open_.empty() ? database_.root : open_.back()->children.emplace_back();
    record.kind = kind;
    record.header = Refer(header);
    open_.push_back(&record);
  }
  void Reserve(std::size_t more) {
    auto& children = open_.back()->children;
    children.reserve(children.size() + more);
  }
  void StringsOutside() { open_.back()->stringsOutside = true; }
  void String(const ByteView& string) {
    Record& record = open_.back()->children.emplace_back();
    record.kind = Kind::String;
    record.header = Refer(string);
  }
  void Opaque(const ByteView& body) { open_.back()->children.emplace_back().header = Refer(body); }
  void Close(const ByteView& tail) {
    open_.back()->tail = Refer(tail);
    open_.pop_back();
  }

  Database Take() { return std::move(database_); }

 private:
  [[nodiscard]] RecordBytes Refer(const ByteView& view) const {
    return RecordBytes(image_, view.bytes());
  }

  Image image_;
  Database database_;
  // The records open from the root down. Only the innermost one's children grow, so none of
  // these moves while it is open.
  std::vector<Record*> open_;
};

std::optional<Database> Parse(const Image& image, std::span<const std::byte> bytes) {
  TreeBuilder builder(image);
  if (!WalkDatabase(bytes, builder)) return std::nullopt;
  return builder.Take();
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
  return TextOf(string.header.span());
}

std::optional<std::u16string> TextOf(std::span<const std::byte> string) {
  const ByteView view(string);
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
