#include "ops/list_tracks.h"

#include <algorithm>
#include <cstring>

#include "device/device.h"
#include "itdb/listing_views.h"
#include "log/log.h"
#include "ops/read_database.h"
#include "ops/track_details.h"

namespace halyard::ops {

std::int32_t ListTracks(const char16_t* drive, TrackDetails* entries, std::int32_t maxCount,
                        DeviceSpace* space) {
  log::Text(u"In the function of KvListTracks.\r");
  const bool listing = entries != nullptr && maxCount > 0;
  std::uint32_t stride = 0;
  if (listing) {
    std::memcpy(&stride, entries, sizeof stride);
    if (stride != sizeof(TrackDetails)) {
      log::Format(u"KvListTracks error: record size %d is not known.\r",
                  static_cast<std::int32_t>(stride));
      return QO_LIST_BAD_SIZE;
    }
  }

  DriveRoot root;
  if (device::CheckDeviceDatabase(drive, root) != device::DeviceCheck::Ready) {
    return QO_LIST_NOT_READ;
  }
  const ReadOutcome read = ReadForListing(root, u"KvListTracks");
  if (read.failure != 0) return read.failure;
  const auto sets = itdb::FindListingDataSets(read.image->bytes());
  if (!sets || !sets->tracks) {
    log::Format(u"KvListTracks error: the database is damaged: %s\r", read.path.c_str());
    return QO_LIST_DAMAGED;
  }

  const auto trackCount = static_cast<std::int32_t>(sets->trackCount);
  std::int32_t result = trackCount;
  if (entries != nullptr) {
    result = std::clamp(maxCount, 0, trackCount);
    // The whole database has been walked: nothing fails from here on, so a call that fails has
    // written none of the host's records.
    std::int32_t filled = 0;
    itdb::EachTrack(*sets->tracks, [&](const itdb::TrackView& track) {
      if (filled == result) return false;
      entries[filled].structSize = sizeof(TrackDetails);
      FillTrackDetails(track, root, entries[filled]);
      return ++filled < result;
    });
  }
  if (space != nullptr) device::ReportSpace(space, root.c_str());
  return result;
}

}  // namespace halyard::ops
