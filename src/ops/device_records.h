// What the device recorded since the last sync, in its own files beside the database: the
// plays, skips, ratings and bookmarks of iPod_Control\iTunes\Play Counts and the On-The-Go lists
// of OTGPlaylistInfo, OTGPlaylistInfo_1, ... The device discards them once the database changes,
// so every rewrite takes them into the database it writes, and deletes them only once that
// database is in place: a cut before leaves them for the next rewrite, and none is taken twice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "itdb/database_model.h"
#include "itdb/play_counts.h"
#include "ops/shuffle_files.h"
#include "text/fixed_string.h"

namespace halyard::ops {

class DeviceRecords {
 public:
  DeviceRecords() = default;  // a device without the files
  // Reads the files of the device at `root`, the shuffle's when it is `shuffle`. Absent files
  // are not an error.
  explicit DeviceRecords(const DriveRoot& root,
                         const std::optional<ShuffleDevice>& shuffle = std::nullopt);

  // True when the device holds none of the files: a rewrite then writes as if they did not
  // exist.
  [[nodiscard]] bool None() const {
    return !playCountsFound_ && onTheGo_.empty() && !statsFound_ && !shufflePath_;
  }

  // Merges what reads into `database` (itdb/device_record_merge.h). A Play Counts or iTunesStats
  // file that does not read or has not one entry per track is not merged, is kept, and is
  // logged; an iTunesStats with no entries (the device leaves such files) has nothing to merge
  // and goes with the rewrite. True when anything was merged.
  bool MergeInto(itdb::model::Database& database);

  // `image` with the records merged; none when there is nothing to merge or the image does not
  // parse, and then the caller writes from `image` as it stands.
  [[nodiscard]] std::optional<itdb::model::Bytes> MergedImage(std::span<const std::byte> image);

  // Once the new database is in place: deletes the files that were merged, Play Counts first,
  // then the first On-The-Go file (without it the numbered ones are never read), then
  // iTunesStats, then iTunesShuffle (a play order of the iTunesSD replaced).
  void DeleteMerged() const;

 private:
  struct OnTheGoFile {
    DevicePath path;
    std::optional<std::vector<std::uint32_t>> positions;  // none: it does not read
  };

  DevicePath playCountsPath_;
  bool playCountsFound_ = false;
  std::optional<std::vector<itdb::PlayCountEntry>> playCounts_;
  std::vector<OnTheGoFile> onTheGo_;
  bool playCountsMerged_ = false;
  bool onTheGoMerged_ = false;
  DevicePath statsPath_;
  bool statsFound_ = false;
  std::optional<std::vector<itdb::PlayCountEntry>> stats_;
  bool statsMerged_ = false;
  std::optional<DevicePath> shufflePath_;
};

}  // namespace halyard::ops
