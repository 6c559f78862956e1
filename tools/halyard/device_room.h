// How much room the device has, in bytes, as this machine's file system reports it for the
// drive: the library's DeviceSpace counts whole MiB, too coarse to tell a person why a small file
// or a database did not fit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Qo_Halyard.h"

namespace halyard::tool {

// The root the library works on: `drive` when given, else the device it finds; empty when
// there is none.
std::u16string RootOf(const std::basic_string<QoChar>& drive);

struct Room {
  std::uint64_t freeBytes = 0;
  std::uint64_t totalBytes = 0;
};
// None when the drive is not known or its file system does not answer.
std::optional<Room> RoomOf(const std::u16string& root);

// The size of the device's database file; none when it has none.
std::optional<std::uint64_t> DatabaseBytes(const std::u16string& root);

// Why a copy or a database rewrite that failed most likely did: the device's free room falls
// short of `needed` bytes plus what a file system keeps around a file. "the device has only 300
// KiB free, too little for <what> (1.2 MiB)"; none when the room was enough or is not known.
std::optional<std::string> ShortOfRoom(const std::u16string& root, std::uint64_t needed,
                                       const std::string& what);

}  // namespace halyard::tool
