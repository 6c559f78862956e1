#include "ops/add_track.h"

#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "device/device.h"
#include "device/device_files.h"
#include "device/device_links.h"
#include "device/stored_location.h"
#include "itdb/deletable_file.h"
#include "itdb/extended_writer.h"
#include "itdb/track_builder.h"
#include "itdb/track_files.h"
#include "log/log.h"
#include "media/source_probe.h"
#include "ops/describe_copy.h"
#include "ops/device_artwork.h"
#include "ops/device_database.h"
#include "ops/device_hold.h"
#include "ops/device_info.h"
#include "ops/device_time.h"
#include "ops/replace_database.h"
#include "ops/track_details.h"
#include "platform/file.h"
#include "text/windows_path.h"
#include "transfer/copy_with_progress.h"
#include "transfer/destination_name.h"

namespace halyard::ops {
namespace {

static_assert(transfer::kCancelCopy == QO_CANCEL_COPY);

constexpr std::uint64_t kFourGiB = std::uint64_t{1} << 32;
constexpr std::uint32_t kBitsPerKilobit = 1000;

std::u16string Text(const QoChar (&field)[256]) {
  std::u16string text;
  for (const QoChar unit : field) {
    if (unit == 0) break;
    text += static_cast<char16_t>(unit);
  }
  return text;
}

std::u16string LowerAscii(std::u16string_view text) {
  std::u16string lower(text);
  for (char16_t& unit : lower) {
    if (unit >= u'A' && unit <= u'Z') unit = static_cast<char16_t>(unit + 0x20);
  }
  return lower;
}

// The file name of `path` without its folder and extension.
std::u16string BaseName(std::u16string_view path) {
  const std::size_t slash = path.find_last_of(u"\\/");
  std::u16string_view name = slash == std::u16string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind(u'.');
  return std::u16string(dot == std::u16string_view::npos ? name : name.substr(0, dot));
}

std::u16string FileTypeDescription(std::uint32_t fileType, bool video) {
  if (video) return u"MPEG-4 video file";
  return fileType == 0x4D503320u ? u"MPEG audio file" : u"AAC audio file";
}

// What the add takes from its source before copying it, read through one open handle.
struct Source {
  std::uint64_t size = 0;
  MediaInfo info{};
  MediaTags tags{};  // the file's own
};

// QO_RESULT_OK with `source` filled; QO_RESULT_TOO_LARGE for a source of 4 GiB or more, which is
// not inspected; QO_RESULT_NOT_MEDIA for one that does not open or inspect.
std::int32_t ReadSource(const char16_t* path, Source& source) {
  media::SourceProbe probe;
  const auto size = probe.Open(path) ? probe.Size() : std::nullopt;
  if (size && *size >= kFourGiB) return QO_RESULT_TOO_LARGE;
  if (!size) return QO_RESULT_NOT_MEDIA;
  source.size = *size;
  const auto info = probe.Info();
  if (!info) return QO_RESULT_NOT_MEDIA;
  source.info = *info;
  source.tags.structSize = sizeof source.tags;
  // A file that inspects has tags, empty ones at least.
  return probe.ReadTags(source.tags) ? QO_RESULT_OK : QO_RESULT_NOT_MEDIA;
}

// The track for the source: the host's tags where given, else the file's own; bit rate and
// sample rate always from the file, and the file's exact duration and media kind for a host's 0.
itdb::NewTrack Describe(const char16_t* sourcePath, const MediaTags* tags, const Source& source) {
  const MediaInfo& info = source.info;
  itdb::NewTrack track;
  track.fileSize = static_cast<std::uint32_t>(source.size);
  track.durationMs = source.tags.durationMs;
  track.bitRate =
      (info.audioBitRate != 0 ? info.audioBitRate : info.totalBitRate) / kBitsPerKilobit;
  track.sampleRate = info.sampleRate;
  track.mediaKind = source.tags.mediaKind;
  track.addedTime = DeviceTimeNow();
  if (tags == nullptr) tags = &source.tags;
  track.title = Text(tags->title);
  track.artist = Text(tags->artist);
  track.albumArtist = Text(tags->albumArtist);
  track.album = Text(tags->album);
  track.genre = Text(tags->genre);
  track.composer = Text(tags->composer);
  track.comment = Text(tags->comment);
  track.sortTitle = Text(tags->sortTitle);
  track.sortArtist = Text(tags->sortArtist);
  track.sortAlbum = Text(tags->sortAlbum);
  if (tags->durationMs != 0) track.durationMs = tags->durationMs;
  if (tags->mediaKind != 0) track.mediaKind = tags->mediaKind;
  track.year = tags->year;
  track.trackNumber = tags->trackNumber;
  track.trackCount = tags->trackCount;
  track.discNumber = tags->discNumber;
  track.discCount = tags->discCount;
  track.bpm = tags->bpm;
  track.compilation = tags->compilation != 0;
  if (track.title.empty()) track.title = BaseName(sourcePath);
  return track;
}

// The names below the root of a source that is a file of the device's own music folders
// (iPod_Control\Music\Fnn\...), resolved as a deletion resolves it; none for any other source.
std::optional<std::vector<std::u16string_view>> FileOnTheDevice(const DriveRoot& root,
                                                                std::u16string_view source) {
  auto names = itdb::MusicFileNames(root.view(), source);
  if (!names || names->size() < 4 || !device::MusicFolderNumber((*names)[2])) return std::nullopt;
  return names;
}

// The location of a file of the music folders: the device's own spelling of its folders
// (":iPod_Control:Music:F07"), then the names below as the source spells them.
std::u16string LocationOfNames(std::span<const std::u16string_view> names) {
  const std::uint32_t folder = *device::MusicFolderNumber(names[2]);
  std::u16string location = u":iPod_Control:Music:F";
  location += static_cast<char16_t>(u'0' + folder / 10);
  location += static_cast<char16_t>(u'0' + folder % 10);
  for (const std::u16string_view name : names.subspan(3)) {
    location += u':';
    location += name;
  }
  return location;
}

class AddOperation {
 public:
  std::int32_t Run(const char16_t* sourcePath, const MediaTags* tags, const char16_t* drive,
                   TrackDetails* added, platform::WindowHandle progressWindow, DeviceSpace* space) {
    Source source;
    const std::int32_t read = ReadSource(sourcePath, source);
    if (read == QO_RESULT_TOO_LARGE) {
      log::Text(u"KvAddTrack error: the source is 4 GiB or larger.\r");
      return QO_RESULT_TOO_LARGE;
    }
    if (read != QO_RESULT_OK) {
      log::Format(u"KvAddTrack error: not a media file: %s\r", sourcePath);
      return QO_RESULT_NOT_MEDIA;
    }
    const MediaInfo& info = source.info;
    const auto root = DeviceRoot(drive);
    if (!root) {
      log::Text(u"KvAddTrack error: no device.\r");
      return QO_RESULT_NO_DEVICE;
    }
    // Held from the read to the replacement, the copy included: its name is chosen from what
    // the folder holds.
    hold_.emplace(root->c_str());
    if (!hold_->held()) {
      log::Text(u"KvAddTrack error: another program is writing the device.\r");
      return QO_RESULT_DEVICE_BUSY;
    }
    const DeviceFiles deviceFiles = ReadDeviceFiles(*root);
    if (info.hasVideo != 0 && !MayPlayVideo(deviceFiles.merged)) {
      log::Text(u"KvAddTrack error: the device plays no video.\r");
      return QO_RESULT_CANNOT_PLAY;
    }
    LoadOutcome loaded = LoadForWriting(*root, deviceFiles);
    if (!loaded.database) {
      log::Format(u"KvAddTrack error: database refused with %d.\r", loaded.result);
      return loaded.result;
    }
    itdb::model::Database& model = loaded.database->model;
    itdb::NewTrack track;
    const auto onDevice = FileOnTheDevice(*root, sourcePath);
    if (onDevice) {
      // A file already in the music folders is entered where it is, unless a track names it.
      if (itdb::AnyTrackMayName(model, *onDevice)) {
        log::Format(u"KvAddTrack error: a track already names %s\r", sourcePath);
        return QO_RESULT_BAD_ARGUMENT;
      }
      track = Describe(sourcePath, tags, source);
      track.location = LocationOfNames(*onDevice);
      track.fileType = FileTypeCode(std::u16string(onDevice->back()).c_str());
    } else {
      const std::int32_t copied = Copy(sourcePath, *root, model, progressWindow, source.size);
      if (copied != QO_RESULT_OK) return copied;
      track = Describe(sourcePath, tags, source);
      const auto location = device::LocationOfPath(root->view(), destination_.view());
      if (!location) {
        log::Format(u"KvAddTrack error: the copy is not on the device: %s\r", destination_.c_str());
        return QO_RESULT_COPY_FAILED;
      }
      track.location = *location;
      track.fileType = FileTypeCode(destination_.c_str());
    }
    track.fileTypeDescription = FileTypeDescription(track.fileType, info.hasVideo != 0);

    std::mt19937_64 generator{std::random_device{}()};
    const auto result = itdb::AddTrack(model, track, [&] { return generator(); });
    if (!result) {
      log::Text(u"KvAddTrack error: no identifier left.\r");
      return QO_RESULT_DAMAGED;
    }
    // The source's own picture where the device shows cover art, in the same replacement.
    const auto artworkDb = EmbeddedArtwork(*root, sourcePath, model,
                                           itdb::model::TrackList(model)->children.size() - 1);
    DevicePath artworkPath;
    std::optional<CompanionFile> artwork;
    if (artworkDb && artworkPath.Assign(root->view()) && artworkPath.Append(kArtworkDbTail)) {
      artwork = CompanionFile{artworkPath.c_str(), *artworkDb};
    }
    // Everything that can fail is done before the database is replaced: a call that says it
    // failed has not added the track, and one that added it says so.
    TrackDetails details{};
    details.structSize = sizeof details;
    if (added != nullptr) {
      FillTrackDetails(itdb::model::TrackList(model)->children.back(), *root, details);
    }
    auto newImage = itdb::model::Serialize(model);
    if (!newImage || !ReplaceDatabase(loaded.database->path.c_str(), loaded.database->image.bytes(),
                                      *newImage, loaded.database->signingKey,
                                      loaded.database->shuffle, artwork ? &*artwork : nullptr)) {
      log::Text(u"KvAddTrack error: database not rewritten.\r");
      return QO_RESULT_NOT_REWRITTEN;
    }
    written_ = true;
    loaded.database->recorded.DeleteMerged();
    if (added != nullptr) *added = details;
    if (space != nullptr) device::ReportSpace(space, root->c_str());
    return QO_RESULT_OK;
  }

  // Copies the source into the music folder with the fewest files, with progress messages.
  std::int32_t Copy(const char16_t* sourcePath, const DriveRoot& root,
                    const itdb::model::Database& model, platform::WindowHandle progressWindow,
                    std::uint64_t size) {
    platform::VolumeSpace volume;
    if (platform::Current().GetDiskFreeSpace(root.c_str(), &volume) &&
        size > volume.availableBytes) {
      log::Text(u"KvAddTrack error: not enough free space.\r");
      return QO_RESULT_NO_SPACE;
    }
    const auto folder = ChooseMusicFolder(root);
    if (!folder) {
      log::Text(u"KvAddTrack error: no music folder.\r");
      return QO_RESULT_COPY_FAILED;
    }
    destination_ = *folder;
    const std::u16string extension = LowerAscii(transfer::SourceExtension(sourcePath));
    // A name a track holds stays its own, even where its file is missing.
    const auto folderNames = text::SplitNames(destination_.view().substr(root.size()), u"\\/");
    transfer::MakeDestinationName(destination_, extension, itdb::FileNamesIn(model, folderNames));
    // A link on the way would put the copy somewhere else: that copy fails before it begins.
    copied_ = device::StaysOnDevice(root.view(), destination_.view());
    bool cancelled = false;
    if (!copied_ || !transfer::CopyWithProgress(sourcePath, destination_.c_str(), progressWindow,
                                                transfer::kAddProgressMessage, &cancelled)) {
      if (cancelled) {
        log::Text(u"KvAddTrack error: the host cancelled the copy.\r");
        return QO_RESULT_CANCELLED;
      }
      log::Format(u"KvAddTrack error: copy failed: %s\r", destination_.c_str());
      return QO_RESULT_COPY_FAILED;
    }
    return QO_RESULT_OK;
  }

  // A copy of a call that did not add its track is removed again.
  void CleanUp() {
    if (copied_ && !written_ && device::FileIsPresent(destination_.c_str())) {
      platform::Current().DeleteFile(destination_.c_str());
    }
  }

 private:
  std::optional<DeviceHold> hold_;  // until the clean-up is done
  DevicePath destination_;
  bool copied_ = false;
  bool written_ = false;
};

}  // namespace

std::int32_t AddTrack(const char16_t* sourcePath, const MediaTags* tags, const char16_t* drive,
                      TrackDetails* added, platform::WindowHandle progressWindow,
                      DeviceSpace* space) {
  log::Text(u"In the function of KvAddTrack.\r");
  if (sourcePath == nullptr || sourcePath[0] == 0 ||
      (tags != nullptr && tags->structSize != sizeof(MediaTags)) ||
      (added != nullptr && added->structSize != sizeof(TrackDetails)) ||
      Length16(drive) > DriveRoot::kCapacity) {
    log::Text(u"KvAddTrack error: bad argument.\r");
    return QO_RESULT_BAD_ARGUMENT;
  }
  AddOperation add;
  std::int32_t result = QO_RESULT_NOT_REWRITTEN;
  try {
    result = add.Run(sourcePath, tags, drive, added, progressWindow, space);
  } catch (...) {
    log::Text(u"KvAddTrack error: the call failed and the database was not rewritten.\r");
    result = QO_RESULT_NOT_REWRITTEN;
  }
  add.CleanUp();
  return result;
}

}  // namespace halyard::ops
