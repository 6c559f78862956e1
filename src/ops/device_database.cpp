#include "ops/device_database.h"

#include <limits>
#include <vector>

#include "Qo_Halyard.h"
#include "device/device.h"
#include "device/device_files.h"
#include "device/device_paths.h"
#include "itdb/layout.h"
#include "ops/device_info.h"
#include "ops/load_database.h"
#include "ops/signing_check.h"
#include "platform/platform.h"

namespace halyard::ops {
namespace {

constexpr std::u16string_view kMusicFolder = u"iPod_Control\\Music";
constexpr std::uint32_t kNoFolder = std::numeric_limits<std::uint32_t>::max();

}  // namespace

std::optional<DriveRoot> DeviceRoot(const char16_t* drive) {
  DriveRoot root;
  if (drive == nullptr || drive[0] == 0) {
    if (!device::LocateDevice(root)) return std::nullopt;
    return root;
  }
  // A root cut to fit could name another folder: one that does not fit is no device.
  if (!root.Assign(drive) || !device::IsDeviceRoot(root)) return std::nullopt;
  return root;
}

LoadOutcome LoadForWriting(const DriveRoot& root) {
  return LoadForWriting(root, ReadDeviceFiles(root));
}

LoadOutcome LoadForWriting(const DriveRoot& root, const DeviceFiles& files) {
  LoadOutcome outcome;
  LoadedDatabase loaded;
  if (!device::BuildDatabasePath(root, loaded.path)) return {QO_RESULT_NOT_READ, std::nullopt};
  loaded.image = LoadDatabase(loaded.path.c_str());
  if (loaded.image.empty()) return {QO_RESULT_NOT_READ, std::nullopt};
  auto model = itdb::model::ParseDatabase(loaded.image);
  if (!model) return {QO_RESULT_DAMAGED, std::nullopt};
  // What the device needs, as KvGetDeviceInfo reports it: its model, else the header's hints.
  const SigningCheck signing = CheckSigning(root, files, loaded.image.bytes());
  if (NeedsWhatIsNotWritten(signing.required)) {
    return {QO_RESULT_UNSUPPORTED, std::nullopt};
  }
  if (signing.Refused()) return {QO_RESULT_KEY_UNKNOWN, std::nullopt};
  loaded.signingKey = signing.key;
  // A header too short for the signature (databases of older software) grows, with zeros, to
  // the length the desktop software writes: every other record follows it by its own length.
  if (loaded.signingKey && model->root.header.size() < itdb::mhbd::kHeaderSize) {
    model->root.header.resize(itdb::mhbd::kHeaderSize, std::byte{0});
    (void)model->root.SetU32(itdb::record::kHeaderLength, itdb::mhbd::kHeaderSize);
  }
  loaded.model = std::move(*model);
  loaded.shuffle = FindShuffle(root, files.merged);
  loaded.recorded = DeviceRecords(root, loaded.shuffle);
  (void)loaded.recorded.MergeInto(loaded.model);
  outcome.database = std::move(loaded);
  return outcome;
}

std::optional<DevicePath> ChooseMusicFolder(const DriveRoot& root) {
  auto& os = platform::Current();
  DevicePath music;
  if (!music.Append(root.view()) || !music.Append(kMusicFolder)) return std::nullopt;
  std::vector<std::uint32_t> numbers;
  (void)os.ListFolder(music.c_str(), [&](const char16_t* name, std::uint32_t attributes) {
    const auto number = device::MusicFolderNumber(name);
    if (number && (attributes & platform::kAttributeDirectory) != 0) numbers.push_back(*number);
  });

  std::uint32_t best = kNoFolder;
  std::size_t fewest = std::numeric_limits<std::size_t>::max();
  for (const std::uint32_t number : numbers) {
    DevicePath folder = music;
    const char16_t name[] = {u'\\', u'F', static_cast<char16_t>(u'0' + number / 10),
                             static_cast<char16_t>(u'0' + number % 10), 0};
    if (!folder.Append(name)) continue;
    std::size_t files = 0;
    // A folder that cannot be listed is not chosen: it may be the fullest.
    if (!os.ListFolder(folder.c_str(), [&](const char16_t*, std::uint32_t attributes) {
          if ((attributes & platform::kAttributeDirectory) == 0) ++files;
        })) {
      continue;
    }
    if (files < fewest || (files == fewest && number < best)) {
      fewest = files;
      best = number;
    }
  }
  DevicePath chosen = music;
  if (best == kNoFolder) {
    if (!device::EnsureFolder(root, music) || !chosen.Append(u"\\F00") ||
        !device::EnsureFolder(root, chosen)) {
      return std::nullopt;
    }
  } else {
    const char16_t name[] = {u'\\', u'F', static_cast<char16_t>(u'0' + best / 10),
                             static_cast<char16_t>(u'0' + best % 10), 0};
    if (!chosen.Append(name)) return std::nullopt;
  }
  if (!chosen.Append(u'\\')) return std::nullopt;
  return chosen;
}

}  // namespace halyard::ops
