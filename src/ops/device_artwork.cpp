#include "ops/device_artwork.h"

#include <algorithm>
#include <limits>
#include <set>

#include "artwork/picture_source.h"
#include "artwork/thumbnail.h"
#include "artwork/track_artwork.h"
#include "device/device.h"
#include "device/device_files.h"
#include "device/device_links.h"
#include "device/identify_device.h"
#include "itdb/layout.h"
#include "log/log.h"
#include "media/file_ex.h"
#include "ops/device_info.h"
#include "platform/file.h"
#include "platform/platform.h"

namespace halyard::ops {
namespace {

using artwork::CoverFormat;
using itdb::model::Record;

// Far above any ArtworkDB a device holds (some hundred bytes an image); a longer file is taken
// for one that does not read rather than read into memory.
constexpr std::uint64_t kArtworkDbLimit = 64ull * 1024 * 1024;

bool Joined(const DriveRoot& root, std::u16string_view tail, DevicePath& path) {
  return path.Assign(root.view()) && path.Append(tail);
}

// The device states its background as 0xAARRGGBB; only black and white are seen.
artwork::Rgb Background(std::uint32_t backColor) {
  return {static_cast<std::uint8_t>(backColor >> 16), static_cast<std::uint8_t>(backColor >> 8),
          static_cast<std::uint8_t>(backColor)};
}

artwork::ThumbnailFormat ThumbnailFormatOf(const CoverFormat& format) {
  artwork::ThumbnailFormat thumbnail;
  thumbnail.width = format.width;
  thumbnail.height = format.height;
  thumbnail.packing = format.pixelFormat == artwork::kRgb565Be
                          ? artwork::PixelPacking::Rgb565BigEndian
                          : artwork::PixelPacking::Rgb565LittleEndian;
  thumbnail.rowAlignment = format.rowAlignment;
  thumbnail.background = Background(format.backColor);
  return thumbnail;
}

bool HoldsImageId(const Record& track) {
  return track.header.size() >= itdb::mhit::kImageId + 4;
}

}  // namespace

ArtDevice FindArtDevice(const DriveRoot& root, const artwork::ArtworkDb* existing) {
  const device::Identified identified = device::IdentifyDevice(ReadDeviceIdentity(root));
  const auto table =
      artwork::TableFormats(identified.family, identified.generation, identified.name);
  // A model the files name and the table gives no formats has no colour screen, whatever an
  // ArtworkDB on it lists.
  if (identified.family != device::Family::Unknown && identified.generation != 0 && table.empty()) {
    return {};
  }
  if (identified.family == device::Family::Shuffle || identified.family == device::Family::Mini) {
    return {};
  }
  const auto extended =
      device::ReadDeviceFile(root, device::kSysInfoExtendedTail, device::kSysInfoExtendedLimit);
  ArtDevice device;
  device.formats = artwork::ChooseFormats(artwork::ReadAlbumArt(extended), existing, table);
  device.sharesArt = (identified.family == device::Family::Ipod && identified.generation >= 6) ||
                     (identified.family == device::Family::Nano && identified.generation >= 3);
  return device;
}

DeviceArtwork::DeviceArtwork(const DriveRoot& root) : root_(root) {
  Read();
  device_ = FindArtDevice(root, db_ ? &*db_ : nullptr);
}

void DeviceArtwork::Read() {
  if (!Joined(root_, kArtworkDbTail, path_)) return;
  File file;
  if (!file.Open(path_.c_str())) {
    std::uint32_t attributes = 0;
    state_ =
        platform::Current().FindEntry(path_.c_str(), &attributes) ? State::Unread : State::Missing;
    return;
  }
  const auto size = file.FullSize();
  if (!size || *size > kArtworkDbLimit) return;
  image_.resize(static_cast<std::size_t>(*size));
  if (!image_.empty() &&
      file.Read(image_.data(), static_cast<std::uint32_t>(image_.size())) != image_.size()) {
    return;
  }
  file.Close();
  db_ = artwork::ParseArtworkDb(image_);
  state_ = State::Damaged;
  if (!db_) return;
  damage_ = artwork::CheckDamage(
      *db_, [this](const artwork::SlotFile& slotFile) { return SizeOf(slotFile); });
  if (damage_ == artwork::Damage::None) state_ = State::Ready;
}

bool DeviceArtwork::MayDropImages() const {
  return state_ == State::Ready ||
         (state_ == State::Damaged && db_ && damage_ == artwork::Damage::SlotOutside);
}

bool DeviceArtwork::PathOf(const artwork::SlotFile& file, DevicePath& path) const {
  const std::string name = file.FileName();
  if (!Joined(root_, kArtworkFolderTail, path) || !path.Append(u'\\')) return false;
  for (const char c : name) {
    if (!path.Append(static_cast<char16_t>(c))) return false;
  }
  return true;
}

std::optional<std::uint64_t> DeviceArtwork::SizeOf(const artwork::SlotFile& file) {
  const auto key = std::pair{file.formatId, file.number};
  if (const auto known = sizes_.find(key); known != sizes_.end()) return known->second;
  std::optional<std::uint64_t> size;
  DevicePath path;
  if (PathOf(file, path)) {
    File opened;
    if (opened.Open(path.c_str())) size = opened.FullSize();
  }
  sizes_[key] = size;
  return size;
}

bool DeviceArtwork::Append(const artwork::SlotPlace& place, std::span<const std::byte> slot) {
  DevicePath path;
  if (!PathOf(place.file, path) || !device::StaysOnDevice(root_.view(), path.view())) return false;
  File file;
  file.SetWriteMode(FileMode::Append);
  if (!file.Open(path.c_str())) return false;
  // The slot goes exactly where the database will say it is, or nowhere.
  if (file.FullSize() != std::optional<std::uint64_t>(place.offset)) return false;
  const bool written =
      file.Write(slot.data(), static_cast<std::uint32_t>(slot.size())) && file.Flush();
  // What was written is there whether or not the rest was: the next slot goes after it.
  sizes_.erase(std::pair{place.file.formatId, place.file.number});
  return written;
}

bool DeviceArtwork::SlotHolds(const artwork::ThumbnailRef& thumbnail,
                              std::span<const std::byte> slot) {
  DevicePath path;
  if (!thumbnail.file || thumbnail.size != slot.size() || !PathOf(*thumbnail.file, path)) {
    return false;
  }
  media::FileEx file;
  std::vector<std::byte> stored(slot.size());
  return file.Open(path.c_str()) && file.SeekTo(thumbnail.offset) &&
         file.Read(stored) == stored.size() &&
         std::equal(stored.begin(), stored.end(), slot.begin());
}

std::optional<std::uint32_t> DeviceArtwork::SharedImage(
    const itdb::model::Database& model, std::size_t trackIndex, std::uint32_t sourceSize,
    const std::vector<std::vector<std::byte>>& slots) {
  const auto& tracks = itdb::model::TrackList(model)->children;
  const std::u16string album =
      itdb::model::ChildText(tracks[trackIndex], itdb::mhod::kTypeAlbum);
  if (album.empty()) return std::nullopt;
  const auto images = artwork::Images(*db_);
  std::set<std::uint32_t> tried;
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    const Record& other = tracks[i];
    if (i == trackIndex || !HoldsImageId(other)) continue;
    const artwork::TrackLink link = artwork::LinkOf(other);
    if (!link.hasArt || !link.imageId || tried.count(*link.imageId) != 0 ||
        other.U32(itdb::mhit::kArtworkSize) != sourceSize ||
        itdb::model::ChildText(other, itdb::mhod::kTypeAlbum) != album) {
      continue;
    }
    tried.insert(*link.imageId);
    const auto image = std::find_if(images.begin(), images.end(), [&](const artwork::Image& each) {
      return each.id == *link.imageId;
    });
    if (image == images.end()) continue;
    bool same = true;
    for (std::size_t k = 0; same && k < device_.formats.size(); ++k) {
      const auto thumbnail = std::find_if(image->thumbnails.begin(), image->thumbnails.end(),
                                          [&](const artwork::ThumbnailRef& t) {
                                            return t.formatId == device_.formats[k].formatId;
                                          });
      same = thumbnail != image->thumbnails.end() && SlotHolds(*thumbnail, slots[k]);
    }
    if (same) return image->id;
  }
  return std::nullopt;
}

bool DeviceArtwork::GivePicture(itdb::model::Database& model, std::size_t trackIndex,
                                const artwork::Picture& picture, std::uint64_t encodedBytes) {
  if ((state_ != State::Ready && state_ != State::Missing) || !showsArt()) return false;
  auto* tracks = itdb::model::TrackList(model);
  if (tracks == nullptr || trackIndex >= tracks->children.size()) return false;
  Record& track = tracks->children[trackIndex];
  if (track.header.size() <= itdb::mhit::kHasArtwork) return false;

  std::vector<artwork::Thumbnail> thumbnails;
  std::vector<std::vector<std::byte>> slots;
  for (const CoverFormat& format : device_.formats) {
    thumbnails.push_back(artwork::RenderThumbnail(picture, ThumbnailFormatOf(format)));
    if (thumbnails.back().pixels.size() != format.SlotBytes()) return false;
    slots.push_back(thumbnails.back().pixels);
  }
  const auto sourceSize = static_cast<std::uint32_t>(
      std::min<std::uint64_t>(encodedBytes, std::numeric_limits<std::uint32_t>::max()));

  if (db_ && device_.sharesArt && HoldsImageId(track)) {
    if (const auto shared = SharedImage(model, trackIndex, sourceSize, slots)) {
      changed_ = artwork::LinkTrack(track, *shared, sourceSize);
      return changed_;
    }
  }

  std::optional<artwork::ArtworkDb> working = db_;
  if (!working) {
    DevicePath folder;
    if (!Joined(root_, kArtworkFolderTail, folder) || !device::EnsureFolder(root_, folder)) {
      return false;
    }
    std::vector<artwork::Format> listed;
    for (const CoverFormat& format : device_.formats) {
      listed.push_back({format.formatId, format.SlotBytes()});
    }
    working = artwork::NewArtworkDb(listed);
  }
  std::vector<artwork::NewThumbnailRef> refs;
  for (std::size_t k = 0; k < device_.formats.size(); ++k) {
    const CoverFormat& format = device_.formats[k];
    const artwork::Thumbnail& thumbnail = thumbnails[k];
    if (!artwork::EnsureFormat(*working, {format.formatId, format.SlotBytes()})) return false;
    const auto place =
        artwork::PlanSlot(*working, format.formatId, format.SlotBytes(),
                          [this](const artwork::SlotFile& file) { return SizeOf(file); });
    if (!place || !Append(*place, thumbnail.pixels)) return false;
    refs.push_back({format.formatId, *place, format.SlotBytes(),
                    static_cast<std::uint16_t>(thumbnail.imageWidth + thumbnail.left),
                    static_cast<std::uint16_t>(thumbnail.imageHeight + thumbnail.top),
                    static_cast<std::int16_t>(thumbnail.left),
                    static_cast<std::int16_t>(thumbnail.top)});
  }
  const auto dbid = track.U64(itdb::mhit::kDbId).value_or(0);
  if (!HoldsImageId(track)) {
    // A track that cannot name its image links the image of its dbid: an older one of its own
    // would still be taken for its art, so it goes, unless another track names it.
    for (const artwork::Image& image : artwork::Images(*working)) {
      const bool named = std::any_of(
          tracks->children.begin(), tracks->children.end(),
          [&](const Record& other) { return artwork::LinkOf(other).imageId == image.id; });
      if (image.songId == dbid && !named) artwork::RemoveImage(*working, image.id);
    }
  }
  const auto id = artwork::AddImage(*working, dbid, sourceSize, refs);
  if (!id || !artwork::LinkTrack(track, *id, sourceSize)) return false;
  db_ = std::move(working);
  changed_ = true;
  return true;
}

std::optional<std::vector<std::byte>> DeviceArtwork::Finish(const itdb::model::Database& model,
                                                            bool* failed) {
  *failed = false;
  if (!db_ || !(MayDropImages() || changed_)) return std::nullopt;
  artwork::RelinkImages(*db_, artwork::LinksOf(model));
  auto bytes = artwork::Serialize(*db_);
  if (!bytes) {
    *failed = true;
    return std::nullopt;
  }
  if (state_ != State::Missing && *bytes == image_) return std::nullopt;
  return bytes;
}

std::optional<std::vector<std::byte>> EmbeddedArtwork(const DriveRoot& root,
                                                      const char16_t* sourcePath,
                                                      itdb::model::Database& model,
                                                      std::size_t trackIndex) {
  DeviceArtwork art(root);
  if (!art.showsArt()) return std::nullopt;
  if (art.state() != DeviceArtwork::State::Ready && art.state() != DeviceArtwork::State::Missing) {
    log::Text(u"KvAddTrack: the ArtworkDB is damaged or does not read; the track has no art.\r");
    return std::nullopt;
  }
  const artwork::PictureReading reading = artwork::ReadPicture(sourcePath);
  if (!reading.picture) {
    // Most files carry no picture: only one that is there and does not read is worth a line.
    if (reading.fault != artwork::PictureFault::NoPicture) {
      log::Text(u"KvAddTrack: the embedded picture does not read; the track has no art.\r");
    }
    return std::nullopt;
  }
  bool failed = false;
  std::optional<std::vector<std::byte>> bytes;
  const bool given = art.GivePicture(model, trackIndex, *reading.picture, reading.encodedBytes);
  if (given) bytes = art.Finish(model, &failed);
  if (!bytes || failed) {
    log::Text(u"KvAddTrack: the cover art was not written; the track has no art.\r");
    if (given) (void)artwork::UnlinkTrack(itdb::model::TrackList(model)->children[trackIndex]);
    return std::nullopt;
  }
  return bytes;
}

std::optional<std::vector<std::byte>> ArtworkAfterDeletion(const DriveRoot& root,
                                                           const itdb::model::Database& model) {
  DeviceArtwork art(root);
  if (!art.MayDropImages()) return std::nullopt;
  bool failed = false;
  auto bytes = art.Finish(model, &failed);
  if (failed) return std::nullopt;
  return bytes;
}

}  // namespace halyard::ops
