#include "ops/add_to_device.h"

#include <array>
#include <optional>
#include <string_view>

#include "device/device.h"
#include "device/device_files.h"
#include "device/device_links.h"
#include "device/device_paths.h"
#include "itdb/basic_insert.h"
#include "itdb/buffer.h"
#include "itdb/database.h"
#include "log/log.h"
#include "ops/describe_copy.h"
#include "ops/device_hold.h"
#include "ops/device_records.h"
#include "ops/load_database.h"
#include "ops/replace_database.h"
#include "ops/signing_check.h"
#include "platform/file.h"
#include "text/fixed_string.h"
#include "transfer/copy_with_progress.h"
#include "transfer/destination_name.h"

namespace halyard::ops {
namespace {

// The music folder and the folder of the copies, made in this order under the root.
constexpr std::array<std::u16string_view, 2> kFolderTails = {u"iPod_Control\\Music", u"\\F23"};
// A root found by the locator is a letter, a colon and a backslash.
constexpr std::size_t kLocatedRootUnits = 3;
// The free space may fall short of the file by this much (decimal bytes).
constexpr std::uint64_t kSpaceAllowance = 1'000'000;
constexpr std::size_t kNameUnits = 4;  // AAAA
constexpr std::size_t kEntryTextUnits = sizeof(TrackEntry::fileName) / sizeof(QoChar) - 1;

// True when the path of the copy, written into TrackEntry::devicePath, keeps its terminator:
// root + "iPod_Control\Music\F23\" + name + "." + extension.
bool DevicePathFits(const char16_t* drive, std::u16string_view extension) {
  std::size_t units = drive == nullptr ? kLocatedRootUnits : Length16(drive);
  for (const auto tail : kFolderTails) units += tail.size();
  units += 1 + kNameUnits + 1;
  return extension.size() <= kEntryTextUnits && units <= kEntryTextUnits - extension.size();
}

// Writes `parts` one after the other into a TrackEntry text, zero-filled, cut at the field's
// 255 units; a cut that would split a surrogate pair drops its first half.
void SetEntryText(QoChar (&field)[kEntryTextUnits + 1],
                  std::initializer_list<std::u16string_view> parts) {
  std::fill(std::begin(field), std::end(field), QoChar{0});
  std::size_t length = 0;
  bool cut = false;
  for (const auto part : parts) {
    for (const char16_t unit : part) {
      if (length == kEntryTextUnits) {
        cut = true;
        break;
      }
      field[length++] = static_cast<QoChar>(unit);
    }
  }
  if (cut && length > 0 && field[length - 1] >= 0xD800 && field[length - 1] <= 0xDBFF) {
    field[length - 1] = 0;
  }
}

// A source of 4 GiB or more: the track record's size field cannot hold it, and a FAT32 device
// cannot store it. One that does not open is left to the add's own check.
bool SourceTooLarge(const char16_t* sourcePath) {
  constexpr std::uint64_t kLimit = std::uint64_t{1} << 32;
  File source;
  if (!source.Open(sourcePath)) return false;
  const auto size = source.FullSize();
  return size && *size >= kLimit;
}

// Both opens of the source that the add makes before it copies: one to see that it opens, one
// for its size (low 32 bits). False when either does not open.
bool SourceSize(const char16_t* sourcePath, std::uint32_t* size) {
  {
    File source;
    if (!source.Open(sourcePath)) return false;
  }
  File source;
  if (!source.Open(sourcePath)) return false;
  *size = source.Size();
  return true;
}

// True when the volume reports less available space than the file needs beyond the allowance;
// a volume that does not answer is not checked.
bool TooLittleSpace(const DriveRoot& root, std::uint32_t size) {
  platform::VolumeSpace volume;
  if (!platform::Current().GetDiskFreeSpace(root.c_str(), &volume)) return false;
  return size > kSpaceAllowance && size - kSpaceAllowance > volume.availableBytes;
}

// The working data of one add, released before it returns.
class AddOperation {
 public:
  AddOperation(const char16_t* sourcePath, const char16_t* title, std::int32_t durationMs,
               std::u16string_view extension)
      : sourcePath_(sourcePath), title_(title), durationMs_(durationMs), extension_(extension) {}

  // The steps up to the clean-up; the result code.
  std::int32_t Run(const char16_t* drive, TrackEntry* entry, platform::WindowHandle progressWindow,
                   DeviceSpace* space) {
    // A root longer than its buffer cannot be used unchanged, and a cut one names another
    // folder: it is no device.
    if (drive == nullptr ? !device::LocateDevice(root_) : !root_.Assign(drive)) {
      log::Text(u"Write to iPod error: Can't find iPod.\r");
      return QO_WRITE_NO_DEVICE;
    }
    // Waits for another writer to finish, then goes on held or not, as it always has.
    hold_.emplace(root_.c_str());

    DevicePath databasePath;
    {
      File database;
      if (!device::BuildDatabasePath(root_, databasePath) || !database.Open(databasePath.c_str())) {
        log::Format(u"Write to iPod error: open DB file failed: %s\r", databasePath.c_str());
        return QO_WRITE_NO_DEVICE;
      }
    }

    std::uint32_t size = 0;
    if (!SourceSize(sourcePath_, &size)) {
      log::Format(u"Write to iPod error: open media file failed: %s\r", sourcePath_);
      return QO_WRITE_BAD_ARGUMENT;
    }
    if (TooLittleSpace(root_, size)) {
      log::Text(u"Write to iPod error: not enough free space on ipod.\r");
      return QO_WRITE_NO_SPACE;
    }

    destination_.Clear();
    (void)destination_.Append(root_.view());  // a root of at most 9 units always fits
    for (const auto tail : kFolderTails) {
      if (!destination_.Append(tail) || !device::EnsureFolder(root_, destination_)) {
        log::Format(u"Write to iPod error: can't create directory : %s\r", destination_.c_str());
        return QO_WRITE_NOT_WRITTEN;
      }
    }
    (void)destination_.Append(u'\\');

    image_ = LoadDatabase(databasePath.c_str());
    const itdb::ImageKind kind = itdb::ClassifyImage(image_.bytes());
    if (kind == itdb::ImageKind::NotRead) {
      LogDatabaseNotRead(databasePath.c_str());
      return QO_WRITE_READ_FAILED;
    }
    if (kind == itdb::ImageKind::LaterKind) {
      log::Text(u"Write to iPod error: WriteIpodPlaylist to six generation failed.\r");
      return QO_WRITE_NOT_WRITTEN;
    }
    // A device that checks hash58 gets it when its key is found and agrees (and the header holds
    // the field); otherwise the database is written as it always was.
    std::optional<signing::Hash58Key> signingKey = CheckSigning(root_, image_.bytes()).key;
    if (!signing::HoldsHash58Field(image_.bytes())) signingKey.reset();

    transfer::MakeDestinationName(destination_, extension_);
    // A link on the way would put the copy somewhere else: that copy fails before it begins.
    named_ = device::StaysOnDevice(root_.view(), destination_.view());
    if (!named_ || !transfer::CopyWithProgress(sourcePath_, destination_.c_str(), progressWindow,
                                               transfer::kAddProgressMessage)) {
      log::Format(u"Write to iPod error: can't copy file : %s to %s.\r", sourcePath_,
                  destination_.c_str());
      return QO_WRITE_COPY_FAILED;
    }

    std::int32_t* newIdOut = nullptr;
    if (entry != nullptr) {
      SetEntryText(entry->devicePath, {destination_.view()});
      SetEntryText(entry->fileName, {title_, u".", extension_});
      // 0xFFFFFFFF when the copy does not open, as File reports a size it cannot take.
      entry->fileSize =
          static_cast<std::int32_t>(FileSize(destination_.c_str()).value_or(0xFFFFFFFFu));
      newIdOut = &entry->trackId;
    }

    const auto shuffle = FindShuffle(root_);
    DeviceRecords recorded(root_, shuffle);
    const auto merged = recorded.MergedImage(image_.bytes());
    if (!EnterTrack(databasePath.c_str(), destination_.c_str(),
                    merged ? std::span<const std::byte>(*merged) : image_.bytes(), title_,
                    static_cast<std::uint32_t>(durationMs_), newIdOut, image_.bytes(), signingKey,
                    shuffle)) {
      log::Text(u"Write to iPod error: WriteIpodPlaylist failed.\r");
      return QO_WRITE_NOT_WRITTEN;
    }
    recorded.DeleteMerged();

    if (space != nullptr) device::ReportSpace(space, root_.c_str());
    return QO_WRITE_OK;
  }

  // Deletes the copy of a failed add and releases the image.
  void CleanUp(std::int32_t result) {
    if (named_ && result != QO_WRITE_OK && device::FileIsPresent(destination_.c_str())) {
      platform::Current().DeleteFile(destination_.c_str());
    }
    image_ = itdb::Buffer();
  }

 private:
  const char16_t* sourcePath_;
  const char16_t* title_;
  std::int32_t durationMs_;
  std::u16string_view extension_;

  DriveRoot root_;
  std::optional<DeviceHold> hold_;  // until the clean-up is done
  DevicePath destination_;          // the folders, then the path of the copy
  itdb::Buffer image_;
  bool named_ = false;  // destination_ names the copy
};

}  // namespace

bool EnterTrack(const char16_t* databasePath, const char16_t* devicePath,
                std::span<const std::byte> image, const char16_t* title, std::uint32_t durationMs,
                std::int32_t* newIdOut, std::span<const std::byte> asRead,
                const std::optional<signing::Hash58Key>& signingKey,
                const std::optional<ShuffleDevice>& shuffle) {
  const itdb::TrackDescription track = DescribeCopy(devicePath, title, durationMs);
  itdb::basic::Inserted inserted = itdb::basic::InsertTrack(image, track);
  if (newIdOut != nullptr) *newIdOut = inserted.newId;
  if (inserted.result != itdb::basic::Result::Done) return false;
  return ReplaceDatabase(databasePath, asRead.empty() ? image : asRead, inserted.image, signingKey,
                         shuffle);
}

std::int32_t AddToDevice(const char16_t* sourcePath, const char16_t* title, std::int32_t durationMs,
                         const char16_t* drive, TrackEntry* entry,
                         platform::WindowHandle progressWindow, DeviceSpace* space) {
  const std::u16string_view extension = transfer::SourceExtension(sourcePath);
  // Refused before anything is logged or made, as an argument the add cannot take.
  if (!DevicePathFits(drive, extension) || SourceTooLarge(sourcePath)) {
    return QO_WRITE_BAD_ARGUMENT;
  }

  AddOperation add(sourcePath, title, durationMs, extension);
  std::int32_t result = QO_WRITE_NOT_WRITTEN;
  try {
    result = add.Run(drive, entry, progressWindow, space);
  } catch (...) {
    // Memory that cannot be had half-way (the platform's own buffers): the add has failed, and
    // its copy must not outlive it.
    result = QO_WRITE_NOT_WRITTEN;
  }
  // Too little space is refused at once: nothing has been made yet, and no closing line.
  if (result == QO_WRITE_NO_SPACE) return result;
  add.CleanUp(result);
  log::Format(u"Write to iPod Mark: %d\r\n", result);
  return result;
}

}  // namespace halyard::ops
