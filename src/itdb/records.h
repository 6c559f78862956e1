// Finding records inside a view: a record is only handed out when its tag is the one its
// position calls for, its header holds the fields that will be read, and it lies wholly inside
// its parent. Each record's view is cut to its own total length, so its children can never reach
// past it, and every step of a walk advances by at least one header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "itdb/byte_view.h"

namespace halyard::itdb {

// A record with a total length: its view holds the header and all its children.
struct Record {
  ByteView bytes;
  std::uint32_t headerLength = 0;

  [[nodiscard]] std::size_t start() const { return bytes.origin(); }
  [[nodiscard]] std::size_t end() const { return bytes.origin() + bytes.size(); }
  [[nodiscard]] std::uint32_t totalLength() const {
    return static_cast<std::uint32_t>(bytes.size());
  }
  // Start of the first child (or of the first string record), in the whole image.
  [[nodiscard]] std::size_t childStart() const { return start() + headerLength; }
};

// A list header (mhla, mhlt, mhlp): its own header bytes and the number of children after it.
struct ListHeader {
  ByteView header;
  std::int32_t count = 0;

  [[nodiscard]] std::size_t start() const { return header.origin(); }
  [[nodiscard]] std::size_t end() const { return header.origin() + header.size(); }
};

// The record at `offset` of `parent` with tag `tag` and a header of at least `minHeader` bytes.
// None when the tag differs, the header is shorter than `minHeader` or longer than the record, or
// the record does not lie inside `parent`.
[[nodiscard]] std::optional<Record> ReadRecord(const ByteView& parent, std::size_t offset,
                                               std::uint32_t tag, std::uint32_t minHeader);

// The string record (mhod) at `offset` of `parent`. Its header length is not relied on (texts
// begin at a fixed offset beyond it); the record must hold at least the common fields through
// stringType and lie inside `parent`.
[[nodiscard]] std::optional<Record> ReadStringRecord(const ByteView& parent, std::size_t offset);

// The list header at `offset` of `parent` with tag `tag`. None when the tag differs, the header
// does not lie inside `parent` or its count is negative.
[[nodiscard]] std::optional<ListHeader> ReadListHeader(const ByteView& parent, std::size_t offset,
                                                       std::uint32_t tag);

// Steps through children that follow each other back to back inside one parent.
class ChildCursor {
 public:
  // `offset` is where the first child begins, relative to `parent`.
  ChildCursor(const ByteView& parent, std::size_t offset) : parent_(parent), offset_(offset) {}
  // The record at the cursor, which then moves past it; none (and the cursor stays) otherwise.
  [[nodiscard]] std::optional<Record> Next(std::uint32_t tag, std::uint32_t minHeader);
  [[nodiscard]] std::optional<Record> NextString();

  // The cursor's position in the whole image.
  [[nodiscard]] std::size_t position() const { return parent_.origin() + offset_; }

 private:
  ByteView parent_;
  std::size_t offset_;
};

}  // namespace halyard::itdb
