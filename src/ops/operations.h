// The bodies of the exports that read or change the device database, and of the copy. Each that
// reads the database finds the device (or takes the host's drive root), loads the database
// afresh and releases everything it took before returning; results and log lines are the
// exports' own. The add operation has a header of its own (add_to_device.h).
#pragma once

#include <cstdint>

#include "Qo_Halyard.h"
#include "platform/platform.h"

namespace halyard::ops {

// KvGetIpodGeneration: 1 when the device's database is of the later kind (more than four data
// sets), 0 when not, -1 when there is no device or its database cannot be opened or read (a
// file too short to hold the data set count counts as unread).
[[nodiscard]] std::int32_t GetIpodGeneration();

// KvGetMusicInfoEx. With `entries` null: a negative `maxCount` counts the tracks (so does a
// positive one, having nowhere to list them), 0 reports the space alone and returns 0. With
// `entries` given: lists the first min(`maxCount`, trackCount) tracks into it and returns that
// number, then reports the space when `space` is given. -1 when there is no device, its database
// does not open, or its track list cannot be walked inside the file (entries before the damage
// may have been filled).
[[nodiscard]] std::int32_t GetMusicInfo(const char16_t* drive, TrackEntry* entries,
                                        std::int32_t maxCount, DeviceSpace* space);

// KvDeleteMusicEx: removes the track `trackId` and every playlist item that refers to it from
// the database, keeps the previous database as iTunesDB.bak and deletes `mediaPath`. 0 done, 4 no
// device or no database, 7 refused (later kind, damaged database) or not written; after a 7 the
// device holds its database as before the call.
[[nodiscard]] std::int32_t DeleteMusic(const char16_t* drive, std::int32_t trackId,
                                       const char16_t* mediaPath, DeviceSpace* space);

// KvCopyFile: copies `sourcePath` to `destinationPath` with messages 4027 to `progressWindow`
// (see transfer/copy_with_progress.h). 1 when copied, 0 when not; nothing is logged.
[[nodiscard]] std::int32_t CopyFile(const char16_t* sourcePath, const char16_t* destinationPath,
                                    platform::WindowHandle progressWindow);

}  // namespace halyard::ops
