#include "ops/shuffle_files.h"

#include "device/device_files.h"
#include "device/identify_device.h"
#include "itdb/database_model.h"
#include "ops/device_info.h"
#include "shuffle/shuffle_content.h"

namespace halyard::ops {
namespace {

// Enough of an iTunesSD to tell its form and read the settings of the second form's header.
constexpr std::uint32_t kHeaderBytes = 0x40;
constexpr std::size_t kVolumeLimitAt = 0x1C;
constexpr std::size_t kVoiceOverAt = 0x1D;
// The first form's header: its version at 3 and its length, 18, at 6 (24-bit big-endian).
constexpr std::uint32_t kFirstFormVersions[] = {0x010800, 0x010600};
constexpr std::uint32_t kFirstFormHeaderLength = 18;

std::uint32_t Be24(std::span<const std::byte> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) << 16 |
         static_cast<std::uint32_t>(bytes[at + 1]) << 8 | static_cast<std::uint32_t>(bytes[at + 2]);
}

// The form and settings of the iTunesSD on the device, from its header; none when there is none
// or its header is of neither form.
std::optional<ShuffleDevice> OnTheDevice(const DriveRoot& root) {
  const auto header = device::ReadDeviceFile(root, kItunesSdTail, kHeaderBytes);
  ShuffleDevice found;
  if (header.size() >= kVoiceOverAt + 1 && header[0] == std::byte{'b'} &&
      header[1] == std::byte{'d'} && header[2] == std::byte{'h'} && header[3] == std::byte{'s'}) {
    found.format = shuffle::SdFormat::Second;
    found.volumeLimit = static_cast<std::uint8_t>(header[kVolumeLimitAt]);
    found.voiceOver = header[kVoiceOverAt] != std::byte{0};
    return found;
  }
  if (header.size() >= 9 && Be24(header, 6) == kFirstFormHeaderLength) {
    for (const std::uint32_t version : kFirstFormVersions) {
      if (Be24(header, 3) == version) return found;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<ShuffleDevice> FindShuffle(const DriveRoot& root) {
  return FindShuffle(root, ReadDeviceIdentity(root));
}

std::optional<ShuffleDevice> FindShuffle(const DriveRoot& root,
                                         const device::DeviceIdentity& identity) {
  const auto stated = shuffle::FormatFor(identity);
  const auto present = OnTheDevice(root);
  if (stated) {
    // The settings of a file of the other form mean nothing to this one.
    if (present && present->format == *stated) return present;
    ShuffleDevice device;
    device.format = *stated;
    return device;
  }
  const device::Family family = device::IdentifyDevice(identity).family;
  if (family != device::Family::Unknown && family != device::Family::Shuffle) return std::nullopt;
  return present;
}

std::optional<std::vector<std::byte>> ItunesSdFor(std::span<const std::byte> image,
                                                  const ShuffleDevice& device) {
  const auto database = itdb::model::ParseDatabase(image);
  if (!database) return std::nullopt;
  shuffle::SdContent content = shuffle::ContentOf(*database);
  content.volumeLimit = device.volumeLimit;
  content.voiceOver = device.voiceOver;
  return shuffle::WriteItunesSd(content, device.format);
}

}  // namespace halyard::ops
