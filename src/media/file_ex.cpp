#include "media/file_ex.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <new>
#include <utility>

namespace halyard::media {

FileEx::FileEx(std::uint32_t readAhead)
    : readAhead_(std::max<std::uint32_t>(readAhead, 1)),
      fillSize_(std::min(readAhead_, kFirstFill)) {}

FileEx::~FileEx() {
  Close();
}

bool FileEx::Open(const char16_t* path) {
  Reset();
  return File::Open(path);
}

void FileEx::Close() {
  File::Close();
  Reset();
}

void FileEx::Reset() {
  fillSize_ = std::min(readAhead_, kFirstFill);
  bufferStart_ = 0;
  bufferLength_ = 0;
  position_ = 0;
  platformPosition_ = 0;
  platformPositionKnown_ = true;
}

std::span<const std::byte> FileEx::Buffered() const {
  if (position_ < bufferStart_ || position_ - bufferStart_ >= bufferLength_) return {};
  const auto offset = static_cast<std::size_t>(position_ - bufferStart_);
  return {buffer_ + offset, bufferLength_ - offset};
}

std::uint32_t FileEx::Read(std::span<std::byte> destination) {
  std::fill(destination.begin(), destination.end(), std::byte{0});
  if (!IsOpen()) return 0;
  if (destination.size() > std::numeric_limits<std::uint32_t>::max()) {
    destination = destination.first(std::numeric_limits<std::uint32_t>::max());
  }
  // A read at least as large as a fill gains nothing from the buffer.
  const std::size_t directFrom = std::max(readAhead_, kFirstFill);
  std::size_t done = 0;
  while (done < destination.size()) {
    const auto available = Buffered();
    if (!available.empty()) {
      const std::size_t count = std::min(destination.size() - done, available.size());
      std::copy_n(available.begin(), count, destination.begin() + done);
      done += count;
      position_ += count;
      continue;
    }
    const auto rest = destination.subspan(done);
    if (rest.size() < directFrom && !bufferUnavailable_) {
      if (Fill()) continue;
      if (!bufferUnavailable_) break;  // nothing more at the position
    }
    const std::uint32_t count = ReadDirect(rest);
    if (count == 0) break;
    done += count;
  }
  return static_cast<std::uint32_t>(done);
}

std::optional<std::uint8_t> FileEx::U8() {
  const auto available = Buffered();
  if (!available.empty()) {
    ++position_;
    return static_cast<std::uint8_t>(available[0]);
  }
  std::byte value{0};
  if (Read(std::span(&value, 1)) == 0) return std::nullopt;
  return static_cast<std::uint8_t>(value);
}

std::optional<std::uint16_t> FileEx::U16BE() {
  std::byte bytes[2] = {};
  if (Read(bytes) == 0) return std::nullopt;
  return static_cast<std::uint16_t>(static_cast<unsigned>(bytes[0]) << 8 |
                                    static_cast<unsigned>(bytes[1]));
}

std::optional<std::uint32_t> FileEx::U32BEUnbuffered() {
  std::byte bytes[4] = {};
  if (Read(bytes) == 0) return std::nullopt;
  return static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
         static_cast<std::uint32_t>(bytes[2]) << 8 | static_cast<std::uint32_t>(bytes[3]);
}

std::optional<std::uint32_t> FileEx::WholeU32BE() {
  const std::uint64_t start = position_;
  const auto value = U32BE();
  if (!value || position_ - start < 4) return std::nullopt;
  return value;
}

bool FileEx::Reserve(std::uint32_t size) {
  if (capacity_ >= size) return true;
  if (bufferUnavailable_) return false;
  // A first fill's worth, then at once the whole read-ahead, kept for the life of the object: a
  // box walk never needs more than the small buffer, and a long walk's growing fills use the
  // same large one throughout instead of a new, larger one at each step.
  const std::uint32_t capacity = size <= kFirstFill ? std::min(readAhead_, kFirstFill) : readAhead_;
  std::size_t room = std::size_t{capacity} + kBufferAlignment;
  std::unique_ptr<std::byte[]> storage(new (std::nothrow) std::byte[room]);
  if (storage == nullptr) {
    bufferUnavailable_ = true;
    return false;
  }
  void* start = storage.get();
  // Always within the block: it holds an alignment's worth more than the capacity.
  buffer_ = static_cast<std::byte*>(std::align(kBufferAlignment, capacity, start, room));
  storage_ = std::move(storage);
  capacity_ = capacity;
  return true;
}

bool FileEx::Fill() {
  const std::uint64_t previousEnd = bufferStart_ + bufferLength_;
  // A walk that has stepped just past the previous fill goes on reading where that fill ended,
  // without a seek, and its fills grow; any other jump starts small again.
  const bool onward =
      bufferLength_ > 0 && position_ >= previousEnd && position_ - previousEnd < fillSize_;
  std::uint64_t start = position_;
  if (onward) {
    fillSize_ = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(readAhead_, std::uint64_t{fillSize_} * 2));
    start = previousEnd;
  } else {
    fillSize_ = std::min(readAhead_, kFirstFill);
  }
  bufferLength_ = 0;
  if (!Reserve(fillSize_) || !MovePlatformTo(start)) return false;
  const std::uint32_t count = File::Read(buffer_, fillSize_);
  bufferStart_ = start;
  bufferLength_ = count;
  AfterPlatformRead(count);
  return !Buffered().empty();
}

std::uint32_t FileEx::ReadDirect(std::span<std::byte> destination) {
  if (!MovePlatformTo(position_)) return 0;
  const std::uint32_t count =
      File::Read(destination.data(), static_cast<std::uint32_t>(destination.size()));
  position_ += count;
  AfterPlatformRead(count);
  return count;
}

void FileEx::AfterPlatformRead(std::uint32_t count) {
  // A read that delivers nothing may also have failed; the next one places the file anew.
  platformPositionKnown_ = count > 0;
  platformPosition_ += count;
}

bool FileEx::MovePlatformTo(std::uint64_t target) {
  if (platformPositionKnown_ && platformPosition_ == target) return true;
  auto& os = platform::Current();
  std::uint32_t reported = 0;
  std::int64_t distance = static_cast<std::int64_t>(target);
  auto origin = platform::SeekOrigin::Begin;
  if (platformPositionKnown_) {
    distance = static_cast<std::int64_t>(target) - static_cast<std::int64_t>(platformPosition_);
    origin = platform::SeekOrigin::Current;
  }
  platformPositionKnown_ = false;
  // Positions reach 2^32 - 1, distances only 2^31 - 1: far moves take more than one step.
  do {
    const std::int64_t step =
        std::clamp<std::int64_t>(distance, std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max());
    if (!os.SetFilePointer(handle(), static_cast<std::int32_t>(step), origin, &reported)) {
      return false;
    }
    distance -= step;
    origin = platform::SeekOrigin::Current;
  } while (distance != 0);
  platformPosition_ = target;
  platformPositionKnown_ = true;
  return true;
}

}  // namespace halyard::media
