// Keeping the writers on the device. A symbolic link or a junction inside it would take a write,
// a rename or a deletion somewhere else, so every path the library changes is first looked at
// name by name below the device root, never above it (the root itself may be reached through a
// link, as Wine's drives are).
#pragma once

#include <cstddef>
#include <string_view>

namespace halyard::device {

// True when `path` begins with `root` (letters a-z in either case, either separator) and none of
// its names below the root is a link. A name that is missing is no link. False as well when that
// cannot be told: a lookup fails, the path is too long to look at, or it holds "." or "..".
[[nodiscard]] bool StaysOnDevice(std::u16string_view root, std::u16string_view path);

// The same for the last `count` names of `path`, for a path whose root is not at hand: every
// database file of the device lies two folders below the root (iPod_Control\iTunes\iTunesDB).
[[nodiscard]] bool LastNamesStayOnDevice(std::u16string_view path, std::size_t count);

}  // namespace halyard::device
