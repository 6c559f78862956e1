// FileEx: a File read through a read-ahead buffer, with the big-endian and positioned reads of the
// media parsers.
//
// The parsers walk a file in small steps (a 4-byte header, then a seek over the payload). Each
// step is served from a buffer that one large platform read fills, so a long walk costs one read
// per buffer rather than a seek and a read per step. The values are exactly those of reading the
// file directly at the same positions: every read first zeroes its destination, so bytes past the
// end of the file read as 0, and a read tells whether the file delivered anything.
//
// FileEx only reads: it keeps its own file position and moves the platform's only when a buffer
// has to be filled. Nothing else may move the platform position of its file in between.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "platform/file.h"
#include "platform/platform.h"

namespace halyard::media {

class FileEx : public File {
 public:
  // The largest platform read the buffer makes, and the buffer's size: a forward walk through a
  // big file costs one read per 128 KiB, as a plain copy's reads do, and the buffer stays small
  // enough to be served from the processor's cache and to cost a few dozen page faults once.
  static constexpr std::uint32_t kDefaultReadAhead = 128 * 1024;
  // The first fill after a jump. Box walks read a few headers and jump on, so their fills stay
  // this small; only fills that follow each other double, up to the read-ahead.
  static constexpr std::uint32_t kFirstFill = 16 * 1024;
  // The last position of the 32-bit model.
  static constexpr std::uint64_t kLastPosition = 0xFFFFFFFFu;

  // `readAhead` is the largest buffered platform read (at least 1); up to kFirstFill, every fill
  // has exactly that size. The buffer is allocated at the first fill, small, and at most once
  // more, at the whole read-ahead; when an allocation fails, reads go straight to the platform.
  explicit FileEx(std::uint32_t readAhead = kDefaultReadAhead);
  ~FileEx() override;

  // As File::Open and File::Close; the position starts at 0 and the buffer is emptied.
  [[nodiscard]] bool Open(const char16_t* path);
  void Close();

  // Reads up to `destination.size()` bytes at the position into `destination`, which is zeroed
  // first. Returns the bytes delivered and moves the position past them.
  [[nodiscard]] std::uint32_t Read(std::span<std::byte> destination);
  // The reads of values, named for their byte order. Each gives none when the file delivers no
  // byte at the position; bytes it does not deliver (past the end of the file) count as 0. The
  // position moves past what was delivered.
  [[nodiscard]] std::optional<std::uint8_t> U8();
  [[nodiscard]] std::optional<std::uint16_t> U16BE();
  [[nodiscard]] std::optional<std::uint32_t> U32BE() {
    // The frame walks read a header per frame: served from the buffer here, inline.
    if (position_ >= bufferStart_ && position_ - bufferStart_ + 4 <= bufferLength_) {
      const std::byte* bytes = buffer_ + (position_ - bufferStart_);
      position_ += 4;
      return static_cast<std::uint32_t>(bytes[0]) << 24 |
             static_cast<std::uint32_t>(bytes[1]) << 16 |
             static_cast<std::uint32_t>(bytes[2]) << 8 | static_cast<std::uint32_t>(bytes[3]);
    }
    return U32BEUnbuffered();
  }
  // As U32BE, but none unless all four bytes are delivered.
  [[nodiscard]] std::optional<std::uint32_t> WholeU32BE();

  // Moves the position by `offset` from the start of the file or from the position. A move that
  // would end before the start of the file, or beyond the 32-bit range of positions, fails and
  // leaves the position unchanged, as the Win32 file pointer does. Moving past the end is allowed;
  // reads there deliver nothing. False when the move failed or no file is open.
  bool Seek(std::int32_t offset, platform::SeekOrigin origin) {
    const std::int64_t base =
        origin == platform::SeekOrigin::Begin ? 0 : static_cast<std::int64_t>(position_);
    const std::int64_t target = base + offset;
    if (target < 0) return false;
    return SeekTo(static_cast<std::uint64_t>(target));
  }
  // Moves to an absolute position, which Seek cannot express beyond 2^31. Fails as Seek does.
  bool SeekTo(std::uint64_t position) {
    if (!IsOpen() || position > kLastPosition) return false;
    position_ = position;
    return true;
  }
  // The position; 0 with no file open.
  [[nodiscard]] std::uint32_t Tell() const { return static_cast<std::uint32_t>(position_); }

  // The file is never written through a FileEx: its buffer would go stale.
  bool Write(const void*, std::uint32_t) = delete;

 private:
  // Makes the buffer hold the bytes at `position_`, reading ahead from there. False when the
  // file delivers nothing at `position_`.
  bool Fill();
  // Makes the buffer hold at least `size` bytes (at most the read-ahead); false when that memory
  // cannot be had.
  bool Reserve(std::uint32_t size);
  // U32BE where the buffer does not hold all four bytes.
  std::optional<std::uint32_t> U32BEUnbuffered();
  // Moves the platform's position of the file to `target`; false when it refused.
  bool MovePlatformTo(std::uint64_t target);
  // Reads directly into `destination` at `position_`, bypassing the buffer.
  std::uint32_t ReadDirect(std::span<std::byte> destination);
  void AfterPlatformRead(std::uint32_t count);
  // The bytes of the buffer from `position_` on; empty when `position_` lies outside it.
  std::span<const std::byte> Buffered() const;
  void Reset();

  std::uint32_t readAhead_;
  std::uint32_t fillSize_;  // the size of the next fill
  // The buffer's memory, and the buffer within it on a cache line of its own: the kernel copies
  // a read's bytes into a destination that starts off a 64-byte boundary several times slower
  // (as malloc places a large block, 16 bytes past a page), which made the copy most of an MP3
  // inspection's time.
  static constexpr std::size_t kBufferAlignment = 64;
  std::unique_ptr<std::byte[]> storage_;
  std::byte* buffer_ = nullptr;
  std::uint32_t capacity_ = 0;
  bool bufferUnavailable_ = false;
  std::uint64_t bufferStart_ = 0;       // file position of buffer_[0]
  std::uint32_t bufferLength_ = 0;      // valid bytes in buffer_
  std::uint64_t position_ = 0;          // where the next read starts
  std::uint64_t platformPosition_ = 0;  // where the platform's file position is
  bool platformPositionKnown_ = true;
};

}  // namespace halyard::media
