// KvAddTrack: a media file copied onto the device and entered in its database with its
// metadata, on any database the model reads.
#pragma once

#include <cstdint>

#include "Qo_Halyard.h"
#include "platform/platform.h"

namespace halyard::ops {

// The body of KvAddTrack. Refuses, before anything is written and in this order: the arguments
// (1), a source of 4 GiB or more (10) or one that does not inspect (9), no device (4), the device
// held by another program for 10 s (19; the hold lasts to the end), a video for a model known to
// play none (17), no database read (6), a damaged one (11), one the device checks a signature
// over (8), too little free space (2). A source that is a file of the device's own music folders
// (iPod_Control\Music\Fnn\..., resolved as a deletion resolves it) is entered where it is,
// without a copy or progress messages, and refused (1) when a track names it already. Any other
// source is copied into the music folder with the fewest files (progress message 4026). Then the
// track is added and the database replaced (5 when that fails: the old database is back and a
// copy removed). A progress message answered with QO_CANCEL_COPY stops the copy (18, the copy
// removed, nothing else changed). `tags` absent, the file's own tags describe the track (as
// KvGetFileTags reads them); given, they do, but for the bit rate and sample rate, which come
// from the file, and a duration or media kind of 0, which the file's replace. `added` gets the
// new track as the listing shows it.
[[nodiscard]] std::int32_t AddTrack(const char16_t* sourcePath, const MediaTags* tags,
                                    const char16_t* drive, TrackDetails* added,
                                    platform::WindowHandle progressWindow, DeviceSpace* space);

}  // namespace halyard::ops
