// Which media file of the device's music folders a deletion may remove, and whether a track
// names a file there.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "itdb/database_model.h"

namespace halyard::itdb {

// The names below `root` of `mediaPath` ("iPod_Control", "Music", ...) when it names a file
// under the device's own music folder (`root` + "iPod_Control\Music"), resolved as Windows
// resolves paths (text/windows_path.h): the root and the two folders compared strictly, views
// into `mediaPath`. None for any other path, and for one that could name the same file in a way
// this cannot tell (a short-name alias, "..", a stream).
[[nodiscard]] std::optional<std::vector<std::u16string_view>> MusicFileNames(
    std::u16string_view root, std::u16string_view mediaPath);

// True when a track of `database` names, or may name, the file whose names below the root are
// `file`: its location (":iPod_Control:Music:F00:AAAA.mp3") spells those names as Windows
// compares them, holds a '~' where a short alias may stand, or does not read.
[[nodiscard]] bool AnyTrackMayName(const model::Database& database,
                                   std::span<const std::u16string_view> file);

// True when `mediaPath` names a file under the device's own music folder that no track of
// `remaining`, the model of the database as it stands after the deletion, names as its
// location. A `remaining` without a track list keeps the file.
[[nodiscard]] bool IsDeletableMediaFile(std::u16string_view root, std::u16string_view mediaPath,
                                        const model::Database& remaining);

}  // namespace halyard::itdb
