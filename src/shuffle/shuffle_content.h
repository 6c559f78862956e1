// What a shuffle's iTunesSD holds, taken from the database it goes with, and which of the two
// forms a device reads.
#pragma once

#include <optional>

#include "device/device_identity.h"
#include "itdb/database_model.h"
#include "shuffle/itunes_sd.h"

namespace halyard::shuffle {

// The tracks of `database` in the order of its track list, and the playlists of its type-2
// data set that hold any of them: the master first (id 0), then the others in their order, the
// podcast lists last. A playlist's entries that name no track are left out.
[[nodiscard]] SdContent ContentOf(const itdb::model::Database& database);

// The form of iTunesSD the device reads: SysInfoExtended's ShadowDBVersion where it states 1 or
// 2, else the shuffle's generation (1st and 2nd: the first form, 3rd and 4th: the second). None
// for a device that is no shuffle, or a shuffle whose generation is not known.
[[nodiscard]] std::optional<SdFormat> FormatFor(const device::DeviceIdentity& identity);

}  // namespace halyard::shuffle
