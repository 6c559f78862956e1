// A shuffle's files beside its database: which form of iTunesSD the device reads, and the
// iTunesSD that goes with a database image. Every rewrite on a shuffle writes the two together.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "device/device_identity.h"
#include "shuffle/itunes_sd.h"
#include "text/fixed_string.h"

namespace halyard::ops {

inline constexpr char16_t kItunesSdTail[] = u"iPod_Control\\iTunes\\iTunesSD";
inline constexpr char16_t kItunesStatsTail[] = u"iPod_Control\\iTunes\\iTunesStats";
inline constexpr char16_t kItunesShuffleTail[] = u"iPod_Control\\iTunes\\iTunesShuffle";

// What a rewrite on a shuffle needs to write its iTunesSD: the form, and the settings the file
// on the device holds (kept, as the desktop software set them).
struct ShuffleDevice {
  shuffle::SdFormat format = shuffle::SdFormat::First;
  std::uint8_t volumeLimit = 0;
  bool voiceOver = true;
  bool operator==(const ShuffleDevice&) const = default;
};

// The shuffle at `root`, or none for a device that is no shuffle: the form its SysInfo and
// SysInfoExtended name (ShadowDBVersion, else the shuffle's generation); where they name no
// model, or a shuffle of no known generation, the form of the iTunesSD on the device, when one
// reads. A device whose files name a model that is not a shuffle is none, whatever it holds.
[[nodiscard]] std::optional<ShuffleDevice> FindShuffle(const DriveRoot& root);

// As above, from what the device's SysInfo and SysInfoExtended were read to state.
[[nodiscard]] std::optional<ShuffleDevice> FindShuffle(const DriveRoot& root,
                                                       const device::DeviceIdentity& identity);

// The iTunesSD for the database `image` on `device`; none when the image does not parse or the
// file cannot hold what it lists (a path too long for its entry).
[[nodiscard]] std::optional<std::vector<std::byte>> ItunesSdFor(std::span<const std::byte> image,
                                                                const ShuffleDevice& device);

}  // namespace halyard::ops
