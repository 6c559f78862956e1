/*
 * Reads ArtworkDB bytes into a tree of Records and writes such a tree back. Parsing runs from the
 * file record down: each level finds a record with a Reader, copies its header, then opens another
 * Reader on that record's own bytes just past the header, so a child cannot reach beyond its
 * parent. A failure at one level fails the whole parse. Writing goes depth first, header then
 * children then tail, and puts fresh lengths and counts into the output while the stored headers
 * stay as they were.
 */
#include "artwork/artwork_model.h"

#include <algorithm>
#include <limits>

#include "artwork/artwork_layout.h"
#include "itdb/byte_view.h"
#include "text/little_endian.h"

namespace halyard::artwork {
namespace {

using itdb::ByteView;

Bytes Copy(const ByteView& view) {
  const auto bytes = view.bytes();
  return Bytes(bytes.begin(), bytes.end());
}

// One record found in a parent: its whole bytes and its header length.
struct Found {
  // A list's view covers its header alone, since its children follow it in the parent.
  ByteView view;
  std::uint32_t headerLength = 0;
};

// Reads records from one parent, front to back. Every record handed out lies inside the parent
// and is at least a minimal header long, so a walk always advances and ends.
class Reader {
 public:
  explicit Reader(const ByteView& parent, std::size_t offset) : parent_(parent), offset_(offset) {}

  [[nodiscard]] bool AtEnd() const { return offset_ >= parent_.size(); }
  // The dereference holds because offset_ stays within the parent: a walk starts at 0 or at a
  // header length already checked against the record, and moves only over ranges that Sub
  // accepted.
  [[nodiscard]] ByteView Rest() const { return *parent_.Sub(offset_, parent_.size() - offset_); }
  [[nodiscard]] std::optional<std::uint32_t> PeekTag() const { return parent_.U32LE(offset_); }

  // The next record with a total length; `wanted` 0 takes any tag.
  [[nodiscard]] std::optional<Found> Next(std::uint32_t wanted, std::uint32_t minHeader) {
    // A refusal leaves offset_ where it was; only an accepted record moves it.
    const auto found = parent_.U32LE(offset_);
    const auto headerLength = parent_.U32LE(offset_ + common::kHeaderLength);
    const auto totalLength = parent_.U32LE(offset_ + common::kTotalLength);
    if (!found || !headerLength || !totalLength) return std::nullopt;
    if (wanted != 0 && *found != wanted) return std::nullopt;
    // At least 12 bytes, room for tag, header length and total length. With the header no longer
    // than the record, the total is 12 or more too, so offset_ has to grow.
    minHeader = std::max(minHeader, common::kMinHeader);
    if (*headerLength < minHeader || *headerLength > *totalLength) return std::nullopt;
    const auto view = parent_.Sub(offset_, *totalLength);
    if (!view) return std::nullopt;
    offset_ += *totalLength;
    return Found{*view, *headerLength};
  }

  // A list header: its count stands where other records keep their total length.
  [[nodiscard]] std::optional<Found> NextList(std::uint32_t wanted, std::uint32_t& count) {
    const auto found = parent_.U32LE(offset_);
    const auto headerLength = parent_.U32LE(offset_ + common::kHeaderLength);
    const auto listCount = parent_.U32LE(offset_ + list::kCount);
    if (!found || *found != wanted || !headerLength || !listCount) return std::nullopt;
    if (*headerLength < common::kMinHeader) return std::nullopt;
    const auto view = parent_.Sub(offset_, *headerLength);
    if (!view) return std::nullopt;
    // Passes the header alone, so a following call to Next finds the list's first child.
    offset_ += *headerLength;
    count = *listCount;
    return Found{*view, *headerLength};
  }

 private:
  ByteView parent_;
  std::size_t offset_;
};

Record Start(Kind kind, const Found& found) {
  Record record;
  record.kind = kind;
  record.header = Copy(*found.view.Sub(0, found.headerLength));
  return record;
}

// The whole record goes into `header`, its own length field included, which is why Patches has
// nothing to change for a leaf.
Record LeafOf(const Found& found) {
  return Record{Kind::Leaf, Copy(found.view), {}, {}};
}

std::optional<Record> ReadThumbnail(Reader& parent) {
  const auto found = parent.Next(tag::kMhni, mhni::kMinHeader);
  if (!found) return std::nullopt;
  Record thumbnail = Start(Kind::Thumbnail, *found);
  const auto count = *found->view.U32LE(mhni::kChildCount);
  Reader children(found->view, found->headerLength);
  // A huge count cannot keep this loop running: each pass uses up at least 16 bytes or fails.
  for (std::uint32_t i = 0; i < count; ++i) {
    const auto child = children.Next(tag::kMhod, mhod::kMinHeader);
    if (!child) return std::nullopt;
    thumbnail.children.push_back(LeafOf(*child));
  }
  thumbnail.tail = Copy(children.Rest());
  return thumbnail;
}

// An image's mhod: a container when its type says so and its body starts with a thumbnail;
// anything else is kept whole.
std::optional<Record> ReadImageChild(Reader& parent) {
  const auto found = parent.Next(tag::kMhod, mhod::kMinHeader);
  if (!found) return std::nullopt;
  const auto type = *found->view.U16LE(mhod::kType);
  Reader body(found->view, found->headerLength);
  if ((type != mhod::kThumbnail && type != mhod::kFullSize) || body.PeekTag() != tag::kMhni) {
    return LeafOf(*found);
  }
  Record container = Start(Kind::Container, *found);
  auto thumbnail = ReadThumbnail(body);
  // Once the body has shown the mhni tag, a bad thumbnail fails the parse; there is no falling
  // back to a leaf.
  if (!thumbnail) return std::nullopt;
  container.children.push_back(std::move(*thumbnail));
  container.tail = Copy(body.Rest());
  return container;
}

std::optional<Record> ReadImage(const Found& found) {
  // ReadList takes children of any tag with the 12-byte minimum only, so the image's larger
  // minimum is checked here, before the count at 0x0C is read.
  if (found.headerLength < mhii::kMinHeader) return std::nullopt;
  Record image = Start(Kind::Image, found);
  const auto count = *found.view.U32LE(mhii::kChildCount);
  Reader children(found.view, found.headerLength);
  for (std::uint32_t i = 0; i < count; ++i) {
    auto child = ReadImageChild(children);
    if (!child) return std::nullopt;
    image.children.push_back(std::move(*child));
  }
  image.tail = Copy(children.Rest());
  return image;
}

// Children come from `body`, the data set's reader, which afterwards stands behind the last one.
// What follows is left for the data set's tail, and the list's own tail stays empty.
std::optional<Record> ReadList(Reader& body, std::uint32_t listTag) {
  std::uint32_t count = 0;
  const auto found = body.NextList(listTag, count);
  if (!found) return std::nullopt;
  Record list = Start(Kind::List, *found);
  for (std::uint32_t i = 0; i < count; ++i) {
    const auto child = body.Next(0, common::kMinHeader);
    if (!child) return std::nullopt;
    if (*child->view.U32LE(0) == tag::kMhii) {
      auto image = ReadImage(*child);
      if (!image) return std::nullopt;
      list.children.push_back(std::move(*image));
    } else {
      list.children.push_back(LeafOf(*child));
    }
  }
  return list;
}

std::optional<Record> ReadDataSet(Reader& file) {
  const auto found = file.Next(tag::kMhsd, mhsd::kMinHeader);
  if (!found) return std::nullopt;
  Record dataSet = Start(Kind::DataSet, *found);
  Reader body(found->view, found->headerLength);
  const auto first = body.PeekTag();
  // The tag of the body decides, not the type number in the mhsd header.
  if (first == tag::kMhli || first == tag::kMhla || first == tag::kMhlf) {
    auto list = ReadList(body, *first);
    if (!list) return std::nullopt;
    dataSet.children.push_back(std::move(*list));
    dataSet.tail = Copy(body.Rest());
  } else {
    // A body the library does not read goes back as it came.
    dataSet.children.push_back(Record{Kind::Leaf, Copy(body.Rest()), {}, {}});
  }
  return dataSet;
}

// --- serialising ---

struct Patch {
  std::size_t offset;
  std::uint32_t value;
};

// Gives the fields that depend on the tree and returns how many entries it filled. An image with a
// 152-byte header and two 100-byte leaves, without a tail, gets 352 at offset 8 and 2 at 0x0C.
std::size_t Patches(const Record& record, std::uint32_t totalLength, Patch (&patches)[2]) {
  const auto children = static_cast<std::uint32_t>(record.children.size());
  switch (record.kind) {
    case Kind::File:
      patches[0] = {common::kTotalLength, totalLength};
      patches[1] = {mhfd::kChildCount, children};
      return 2;
    case Kind::DataSet:
    case Kind::Container:
      patches[0] = {common::kTotalLength, totalLength};
      return 1;
    case Kind::List:
      patches[0] = {list::kCount, children};
      return 1;
    case Kind::Image:
      patches[0] = {common::kTotalLength, totalLength};
      patches[1] = {mhii::kChildCount, children};
      return 2;
    case Kind::Thumbnail:
      patches[0] = {common::kTotalLength, totalLength};
      patches[1] = {mhni::kChildCount, children};
      return 2;
    case Kind::Leaf:
      return 0;
  }
  return 0;
}

// On failure `out` may hold part of the record; Serialize then drops the buffer.
bool Write(const Record& record, Bytes& out) {
  const std::size_t size = record.SerializedSize();
  if (size > std::numeric_limits<std::uint32_t>::max()) return false;
  const std::size_t start = out.size();
  out.insert(out.end(), record.header.begin(), record.header.end());
  Patch patches[2];
  const std::size_t count = Patches(record, static_cast<std::uint32_t>(size), patches);
  for (std::size_t i = 0; i < count; ++i) {
    // Without this check the patch would fall past the end of this header. A File header of 12
    // bytes fails here, since its child count needs 24.
    if (patches[i].offset + 4 > record.header.size()) return false;
    PutU32LE(out, start + patches[i].offset, patches[i].value);
  }
  for (const Record& child : record.children) {
    if (!Write(child, out)) return false;
  }
  out.insert(out.end(), record.tail.begin(), record.tail.end());
  return true;
}

ByteView ViewOf(const Bytes& bytes) {
  return ByteView(std::span<const std::byte>(bytes.data(), bytes.size()));
}

}  // namespace

// Gives 0 for a header under four bytes, such as the leaf made from an empty data set body.
std::uint32_t Record::tag() const {
  return U32(0).value_or(0);
}
std::optional<std::uint16_t> Record::U16(std::size_t offset) const {
  return ViewOf(header).U16LE(offset);
}
std::optional<std::uint32_t> Record::U32(std::size_t offset) const {
  return ViewOf(header).U32LE(offset);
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
  return PutU16LE(header, offset, value);
}
bool Record::SetU32(std::size_t offset, std::uint32_t value) {
  return PutU32LE(header, offset, value);
}
bool Record::SetU64(std::size_t offset, std::uint64_t value) {
  return PutU64LE(header, offset, value);
}

// Adds up what the vectors hold now and ignores the length stored in the header, which may be
// stale after an edit.
std::size_t Record::SerializedSize() const {
  std::size_t size = header.size() + tail.size();
  for (const Record& child : children) size += child.SerializedSize();
  return size;
}

// Every byte kept is copied into the records, so the result does not depend on `image` after the
// return.
std::optional<ArtworkDb> ParseArtworkDb(std::span<const std::byte> image) {
  const ByteView whole(image);
  Reader file(whole, 0);
  const auto found = file.Next(tag::kMhfd, mhfd::kMinHeader);
  if (!found) return std::nullopt;
  ArtworkDb db;
  db.root = Start(Kind::File, *found);
  const auto count = *found->view.U32LE(mhfd::kChildCount);
  Reader dataSets(found->view, found->headerLength);
  for (std::uint32_t i = 0; i < count; ++i) {
    auto dataSet = ReadDataSet(dataSets);
    if (!dataSet) return std::nullopt;
    db.root.children.push_back(std::move(*dataSet));
  }
  db.root.tail = Copy(dataSets.Rest());
  db.trailer = Copy(file.Rest());
  return db;
}

std::optional<Bytes> Serialize(const ArtworkDb& db) {
  Bytes out;
  out.reserve(db.root.SerializedSize() + db.trailer.size());
  if (!Write(db.root, out)) return std::nullopt;
  out.insert(out.end(), db.trailer.begin(), db.trailer.end());
  return out;
}

// The stored header length is the real one, after raising it to 12. The field at offset 8 stays 0:
// Write fills it in for the kinds it patches, but whoever makes a leaf must set it.
Record MakeRecord(Kind kind, std::uint32_t tag, std::uint32_t headerLength) {
  Record record;
  record.kind = kind;
  record.header.assign(std::max(headerLength, common::kMinHeader), std::byte{0});
  record.SetU32(0, tag);
  record.SetU32(common::kHeaderLength, static_cast<std::uint32_t>(record.header.size()));
  return record;
}

}  // namespace halyard::artwork
