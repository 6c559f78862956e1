#include "ops/device_records.h"

#include <random>
#include <string>

#include "device/device_files.h"
#include "device/device_links.h"
#include "device/device_paths.h"
#include "itdb/device_record_merge.h"
#include "itdb/on_the_go.h"
#include "log/log.h"
#include "ops/device_time.h"
#include "platform/file.h"
#include "platform/platform.h"
#include "shuffle/itunes_stats.h"

namespace halyard::ops {
namespace {

constexpr char16_t kPlayCountsTail[] = u"iPod_Control\\iTunes\\Play Counts";
constexpr char16_t kOnTheGoTail[] = u"iPod_Control\\iTunes\\OTGPlaylistInfo";
// Far beyond what any device holds (28 bytes for each of 100,000 tracks is 2.8 MB): a longer
// file is read up to this much and then does not read.
constexpr std::uint32_t kRecordFileLimit = 16 * 1024 * 1024;
// The numbered On-The-Go files looked for, at most.
constexpr std::uint32_t kMaxOnTheGoFiles = 1000;

std::u16string Tail(std::uint32_t number) {
  std::u16string tail = kOnTheGoTail;
  if (number == 0) return tail;
  std::u16string digits;
  for (; number != 0; number /= 10) {
    digits.insert(digits.begin(), static_cast<char16_t>(u'0' + number % 10));
  }
  return tail + u"_" + digits;
}

// root + tail when it names a file. One reached through a link is left alone: it could not be
// deleted once merged, and would be merged again by every write.
std::optional<DevicePath> FoundFile(const DriveRoot& root, std::u16string_view tail) {
  DevicePath path;
  std::uint32_t attributes = 0;
  if (!path.Append(root.view()) || !path.Append(tail) ||
      !platform::Current().FindEntry(path.c_str(), &attributes) ||
      (attributes & platform::kAttributeDirectory) != 0 ||
      !device::StaysOnDevice(root.view(), path.view())) {
    return std::nullopt;
  }
  return path;
}

// The whole file at `path`; none when it does not open or read to its end, or is longer than
// `limit`. An empty file is read (as empty): only a read that failed is none.
std::optional<std::vector<std::byte>> ReadWhole(const DevicePath& path, std::uint32_t limit) {
  File file;
  if (!file.Open(path.c_str())) return std::nullopt;
  const std::uint32_t size = file.Size();
  if (size == 0xFFFFFFFFu || size > limit) return std::nullopt;
  std::vector<std::byte> bytes(size);
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const std::uint32_t got =
        file.Read(bytes.data() + filled, static_cast<std::uint32_t>(bytes.size() - filled));
    if (got == 0) return std::nullopt;
    filled += got;
  }
  return bytes;
}

// The shuffle's plays as Play Counts entries: the same merge takes them, no rating among them.
// None when the file does not read: an empty or short file holds no entries, but one whose read
// failed may hold plays, and is kept.
std::optional<std::vector<itdb::PlayCountEntry>> ReadStats(const DevicePath& path,
                                                           shuffle::SdFormat format) {
  const auto file = ReadWhole(path, kRecordFileLimit);
  if (!file) return std::nullopt;
  const auto read = shuffle::ReadItunesStats(*file, format);
  if (!read) return std::nullopt;
  std::vector<itdb::PlayCountEntry> entries;
  entries.reserve(read->size());
  for (const shuffle::StatsEntry& stats : *read) {
    itdb::PlayCountEntry entry;
    entry.plays = stats.plays;
    entry.lastPlayed = stats.lastPlayed;
    entry.bookmarkMs = stats.bookmarkMs;
    entry.skips = stats.skips;
    entry.lastSkipped = stats.lastSkipped;
    entries.push_back(entry);
  }
  return entries;
}

}  // namespace

DeviceRecords::DeviceRecords(const DriveRoot& root, const std::optional<ShuffleDevice>& shuffle) {
  if (const auto path = FoundFile(root, kPlayCountsTail)) {
    playCountsPath_ = *path;
    playCountsFound_ = true;
    playCounts_ =
        itdb::ReadPlayCounts(device::ReadDeviceFile(root, kPlayCountsTail, kRecordFileLimit));
  }
  // The numbered files are the device's only with the first one beside them.
  for (std::uint32_t number = 0; number <= kMaxOnTheGoFiles; ++number) {
    const std::u16string tail = Tail(number);
    const auto path = FoundFile(root, tail);
    if (!path) break;
    onTheGo_.push_back(
        {*path, itdb::ReadOnTheGo(device::ReadDeviceFile(root, tail, kRecordFileLimit))});
  }
  if (!shuffle) return;
  if (const auto path = FoundFile(root, kItunesStatsTail)) {
    statsPath_ = *path;
    statsFound_ = true;
    stats_ = ReadStats(statsPath_, shuffle->format);
  }
  shufflePath_ = FoundFile(root, kItunesShuffleTail);
}

bool DeviceRecords::MergeInto(itdb::model::Database& database) {
  if (playCountsFound_) {
    playCountsMerged_ = playCounts_ && itdb::MergePlayCounts(database, *playCounts_);
    if (!playCountsMerged_) {
      log::Text(
          u"Play Counts not merged: the file does not read or has not one entry per track; "
          u"left as it is.\r");
    }
  }
  if (statsFound_) {
    statsMerged_ = stats_ && (stats_->empty() || itdb::MergePlayCounts(database, *stats_));
    if (!statsMerged_) {
      log::Text(
          u"iTunesStats not merged: the file does not read or has not one entry per track; "
          u"left as it is.\r");
    }
  }
  std::vector<std::vector<std::uint32_t>> lists;
  for (const OnTheGoFile& file : onTheGo_) {
    if (file.positions) lists.push_back(*file.positions);
  }
  if (!lists.empty()) {
    std::mt19937_64 generator{std::random_device{}()};
    onTheGoMerged_ = itdb::AddOnTheGoPlaylists(
        database, lists, [&] { return generator(); }, DeviceTimeNow());
  }
  return playCountsMerged_ || onTheGoMerged_ || statsMerged_;
}

std::optional<itdb::model::Bytes> DeviceRecords::MergedImage(std::span<const std::byte> image) {
  if (None()) return std::nullopt;
  auto database = itdb::model::ParseDatabase(image);
  if (!database || !MergeInto(*database)) return std::nullopt;
  auto merged = itdb::model::Serialize(*database);
  if (!merged) {
    playCountsMerged_ = onTheGoMerged_ = statsMerged_ = false;
  }
  return merged;
}

void DeviceRecords::DeleteMerged() const {
  auto& os = platform::Current();
  if (playCountsMerged_) os.DeleteFile(playCountsPath_.c_str());
  if (onTheGoMerged_) {
    for (const OnTheGoFile& file : onTheGo_) {
      if (file.positions) os.DeleteFile(file.path.c_str());
    }
  }
  if (statsMerged_) os.DeleteFile(statsPath_.c_str());
  if (shufflePath_) os.DeleteFile(shufflePath_->c_str());
}

}  // namespace halyard::ops
