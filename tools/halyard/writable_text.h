// Whether the library writes a device's database, and why not, in the words of KvGetDeviceInfo's
// record: shared by the commands that tell it.
#pragma once

#include <string>

#include "Qo_Halyard.h"

namespace halyard::tool {

// "hash58", "iTunesSD", "unknown", ...
const char* SignatureName(uint32_t signature);

// Why the extended writers would refuse the device `info` describes ("the database is damaged"),
// for a record whose `writable` is 0.
std::string WhyNotWritable(const DeviceInfo& info);

}  // namespace halyard::tool
