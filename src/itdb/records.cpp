#include "itdb/records.h"

#include "itdb/layout.h"

namespace halyard::itdb {
namespace {

// Cuts the record at `offset` of `parent` to `totalLength`, once the tag has been checked.
std::optional<Record> CutRecord(const ByteView& parent, std::size_t offset,
                                std::uint32_t headerLength, std::uint32_t totalLength) {
  const auto bytes = parent.Sub(offset, totalLength);
  if (!bytes) return std::nullopt;
  return Record{*bytes, headerLength};
}

bool TagIs(const ByteView& parent, std::size_t offset, std::uint32_t tag) {
  const auto found = parent.U32LE(offset + record::kTag);
  return found && *found == tag;
}

}  // namespace

std::optional<Record> ReadRecord(const ByteView& parent, std::size_t offset, std::uint32_t tag,
                                 std::uint32_t minHeader) {
  if (!TagIs(parent, offset, tag)) return std::nullopt;
  const auto headerLength = parent.U32LE(offset + record::kHeaderLength);
  const auto totalLength = parent.U32LE(offset + record::kTotalLength);
  if (!headerLength || !totalLength) return std::nullopt;
  // A header shorter than the fields it must hold, or longer than the record, is damage; the
  // lower bound also makes every walk advance.
  if (*headerLength < minHeader || *headerLength < record::kMinHeader) return std::nullopt;
  if (*totalLength < *headerLength) return std::nullopt;
  return CutRecord(parent, offset, *headerLength, *totalLength);
}

std::optional<Record> ReadStringRecord(const ByteView& parent, std::size_t offset) {
  if (!TagIs(parent, offset, mhod::kTag)) return std::nullopt;
  const auto headerLength = parent.U32LE(offset + record::kHeaderLength);
  const auto totalLength = parent.U32LE(offset + record::kTotalLength);
  if (!headerLength || !totalLength || *totalLength < mhod::kMinHeader) return std::nullopt;
  return CutRecord(parent, offset, *headerLength, *totalLength);
}

std::optional<ListHeader> ReadListHeader(const ByteView& parent, std::size_t offset,
                                         std::uint32_t tag) {
  if (!TagIs(parent, offset, tag)) return std::nullopt;
  const auto headerLength = parent.U32LE(offset + record::kHeaderLength);
  const auto count = parent.I32LE(offset + record::kListCount);
  if (!headerLength || !count || *count < 0) return std::nullopt;
  if (*headerLength < record::kMinHeader) return std::nullopt;
  const auto header = parent.Sub(offset, *headerLength);
  if (!header) return std::nullopt;
  return ListHeader{*header, *count};
}

std::optional<Record> ChildCursor::Next(std::uint32_t tag, std::uint32_t minHeader) {
  auto found = ReadRecord(parent_, offset_, tag, minHeader);
  if (found) offset_ += found->totalLength();
  return found;
}

std::optional<Record> ChildCursor::NextString() {
  auto found = ReadStringRecord(parent_, offset_);
  if (found) offset_ += found->totalLength();
  return found;
}

}  // namespace halyard::itdb
