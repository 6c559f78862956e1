// Which media file a deletion may remove from the device.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace halyard::itdb {

// True when `mediaPath` names a file under the device's own music folder (`root` +
// "iPod_Control\Music") that no track of `remaining`, the database as it stands after the
// deletion, names as its location (":iPod_Control:Music:F00:AAAA.mp3" under `root`). Names are
// compared as Windows compares them (text/windows_path.h); whatever could name the same file in
// a way this cannot tell (a short-name alias, "..", a stream) keeps the file, as does a
// `remaining` that cannot be read.
[[nodiscard]] bool IsDeletableMediaFile(std::u16string_view root, std::u16string_view mediaPath,
                                        std::span<const std::byte> remaining);

}  // namespace halyard::itdb
