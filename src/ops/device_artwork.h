// The device's cover art as the writers change it: which formats it shows and whether tracks of
// one album share an image, its ArtworkDB read losslessly (or begun anew), pictures rendered and
// appended to the .ithmb files, tracks linked and unlinked, and the ArtworkDB that goes onto the
// device together with the database.
//
// The order the device's files change in is the writers' part of keeping every image reference
// inside its files: the pixels are appended and flushed here, before any database names them;
// the new ArtworkDB is then replaced together with the iTunesDB (ReplaceDatabaseFile's
// companion). Slots are never written over; the pixels of a write that fails stay unused at the
// end of their file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "artwork/artwork_db.h"
#include "artwork/artwork_model.h"
#include "artwork/cover_formats.h"
#include "artwork/picture.h"
#include "itdb/database_model.h"
#include "text/fixed_string.h"

namespace halyard::ops {

inline constexpr char16_t kArtworkFolderTail[] = u"iPod_Control\\Artwork";
inline constexpr char16_t kArtworkDbTail[] = u"iPod_Control\\Artwork\\ArtworkDB";

// What the device shows: its cover-art formats (SysInfoExtended's AlbumArt list, else those of
// its ArtworkDB, else the table by model), and whether tracks of one album share an image (the
// classics and the nano from the 3rd generation on). No formats: it shows no cover art (a model
// without a colour screen, or one of which no format is known).
struct ArtDevice {
  std::vector<artwork::CoverFormat> formats;
  bool sharesArt = false;
};

class DeviceArtwork {
 public:
  enum class State : std::uint8_t {
    Missing,  // no ArtworkDB: one is begun in the device's formats when a picture is given
    Ready,    // read, and no reference lies outside its file
    Unread,   // there, but it does not read
    Damaged,  // it does not parse, or CheckDamage finds damage (damage() says which)
  };

  // Reads the ArtworkDB of the device at `root` and what the device shows.
  explicit DeviceArtwork(const DriveRoot& root);

  [[nodiscard]] State state() const { return state_; }
  [[nodiscard]] artwork::Damage damage() const { return damage_; }
  [[nodiscard]] bool showsArt() const { return !device_.formats.empty(); }
  // Whether images may be dropped from the database as it stands: it reads, and its only damage
  // (if any) is references outside their files, which dropping references never makes worse.
  [[nodiscard]] bool MayDropImages() const;

  // Renders `picture` in every format and gives it to the track at `trackIndex` of `model`:
  // another track's image of the same album when that image shows exactly these pixels and the
  // device shares art, else a new image whose slots are appended to the .ithmb files and
  // flushed. Only for a Ready or Missing database on a device that shows art. False, the track
  // unchanged, when the pixels cannot be written or the track's header cannot say it has art.
  [[nodiscard]] bool GivePicture(itdb::model::Database& model, std::size_t trackIndex,
                                 const artwork::Picture& picture, std::uint64_t encodedBytes);

  // The ArtworkDB to write with `model`: the images brought in line with its tracks, those no
  // track links to dropped. None when there is nothing to write (no database, or nothing
  // changed), and none with `failed` set when it cannot be serialised.
  [[nodiscard]] std::optional<std::vector<std::byte>> Finish(const itdb::model::Database& model,
                                                             bool* failed);

  [[nodiscard]] const DevicePath& path() const { return path_; }

 private:
  // Reads the ArtworkDB and sets the state.
  void Read();
  std::optional<std::uint64_t> SizeOf(const artwork::SlotFile& file);
  bool PathOf(const artwork::SlotFile& file, DevicePath& path) const;
  // Appends `slot` to its file at the planned offset and flushes it.
  bool Append(const artwork::SlotPlace& place, std::span<const std::byte> slot);
  // The image of another track of the same album that shows exactly `slots`; none without one.
  std::optional<std::uint32_t> SharedImage(const itdb::model::Database& model,
                                           std::size_t trackIndex, std::uint32_t sourceSize,
                                           const std::vector<std::vector<std::byte>>& slots);
  bool SlotHolds(const artwork::ThumbnailRef& thumbnail, std::span<const std::byte> slot);

  DriveRoot root_;
  DevicePath path_;
  State state_ = State::Unread;
  artwork::Damage damage_ = artwork::Damage::None;
  std::vector<std::byte> image_;  // the ArtworkDB as read
  std::optional<artwork::ArtworkDb> db_;
  ArtDevice device_;
  bool changed_ = false;
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::optional<std::uint64_t>> sizes_;
};

// What the device at `root` shows, given the formats its ArtworkDB lists (null: none there).
[[nodiscard]] ArtDevice FindArtDevice(const DriveRoot& root, const artwork::ArtworkDb* existing);

// KvAddTrack's part: the picture embedded in `sourcePath` given to the track at `trackIndex` of
// `model` where the device shows cover art and its ArtworkDB may be changed. The ArtworkDB to
// write with the database; none, the track without art, where there is nothing to write: no
// picture, one that does not read, an ArtworkDB that does not read or is damaged, pixels that
// cannot be written (each logged, the add going on).
[[nodiscard]] std::optional<std::vector<std::byte>> EmbeddedArtwork(const DriveRoot& root,
                                                                    const char16_t* sourcePath,
                                                                    itdb::model::Database& model,
                                                                    std::size_t trackIndex);

// KvDeleteTrack's part: the ArtworkDB to write once a track that had art is gone from `model`:
// its image dropped when no remaining track links to it. None where there is nothing to write:
// the ArtworkDB is missing, does not read, is damaged beyond references outside their files,
// or holds no image the deletion frees.
[[nodiscard]] std::optional<std::vector<std::byte>> ArtworkAfterDeletion(
    const DriveRoot& root, const itdb::model::Database& model);

}  // namespace halyard::ops
