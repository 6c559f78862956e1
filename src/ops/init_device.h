// KvInitDevice: a blank database put on a device that has none.
#pragma once

#include <cstdint>

#include "Qo_Halyard.h"

namespace halyard::ops {

// The body of KvInitDevice: 0 done; 1 `drive` absent, empty or longer than a root; 4 no
// iPod_Control folder there; 19 another program holds the device; 14 an iTunesDB or its backup
// is there, whatever it holds; 8 the model needs what the library does not write; 16 it needs
// hash58 and no key is found; 5 a folder or a file could not be written (the device holds no
// database of this call). Makes the music folders F00... up to the model's count (20 for a model
// not known), keeping those there, then writes the database with the master playlist named
// `name` (absent or empty: "iPod") and, on a shuffle, the iTunesSD it plays from.
[[nodiscard]] std::int32_t InitDevice(const char16_t* drive, const char16_t* name,
                                      DeviceSpace* space);

}  // namespace halyard::ops
