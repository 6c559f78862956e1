// What a device is and what its database must carry, from what its SysInfo and SysInfoExtended
// files state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "device/device_identity.h"
#include "device/model_table.h"

namespace halyard::device {

struct Identified {
  Family family = Family::Unknown;
  std::uint32_t generation = 0;
  std::string name;  // empty when neither the model nor the kind is known
  // What the database must carry beside the music; none when the files do not tell.
  std::optional<Signature> signature;
  bool video = false;
};

// The model the stated number names, else the kind the FamilyID names. The files win over the
// table where they state more: the signature that DBVersion names (except on a shuffle, which
// plays from iTunesSD whatever it states, and on a device that reads only the compressed
// database), and video as the codec lists say. A DBVersion alone still tells the signature.
[[nodiscard]] Identified IdentifyDevice(const DeviceIdentity& identity);

}  // namespace halyard::device
