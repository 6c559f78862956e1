// The device's own description of itself and its music folders, read from below a drive root.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "Qo_Halyard.h"
#include "text/fixed_string.h"

namespace halyard::device {

inline constexpr char16_t kSysInfoTail[] = u"iPod_Control\\Device\\SysInfo";
inline constexpr char16_t kSysInfoExtendedTail[] = u"iPod_Control\\Device\\SysInfoExtended";
inline constexpr char16_t kMusicTail[] = u"iPod_Control\\Music";

// Far more than either file holds on any device; a longer file is read up to this much.
inline constexpr std::uint32_t kSysInfoLimit = 64 * 1024;
inline constexpr std::uint32_t kSysInfoExtendedLimit = 1024 * 1024;

// True when root + "iPod_Control\iTunes" is a folder: the mark of a device.
[[nodiscard]] bool IsDeviceRoot(const DriveRoot& root);

// The first `limit` bytes (at most) of the file root + `tail`; empty when it is missing or does
// not read.
[[nodiscard]] std::vector<std::byte> ReadDeviceFile(const DriveRoot& root, std::u16string_view tail,
                                                    std::uint32_t limit);

// The number of a music folder's name ("F07" is 7; the letter in either case, as Windows
// compares it); none for any other name.
[[nodiscard]] std::optional<std::uint32_t> MusicFolderNumber(std::u16string_view name);

// Unless `folder` is there as a folder, creates it, but never where a name of it below `root` is
// a link (device_links.h). False when it can be neither.
[[nodiscard]] bool EnsureFolder(const DriveRoot& root, const DevicePath& folder);

// The music folders present: entries of iPod_Control\Music that are folders named F and two
// digits (F00, F01, ...; letters in either case, as Windows compares them).
[[nodiscard]] std::uint32_t CountMusicFolders(const DriveRoot& root);

// True when the volume of `root` takes no writes.
[[nodiscard]] bool IsReadOnlyVolume(const DriveRoot& root);

// The volume of `root` in MiB, without logging; zeros when the volume query fails.
[[nodiscard]] DeviceSpace QuerySpace(const char16_t* root);

}  // namespace halyard::device
