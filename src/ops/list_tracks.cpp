#include "ops/list_tracks.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "device/device.h"
#include "itdb/database_model.h"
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
  if (!read.database) return read.failure;
  const itdb::model::Record* tracks = itdb::model::TrackList(*read.database);
  if (tracks == nullptr) {
    log::Format(u"KvListTracks error: the database is damaged: %s\r", read.path.c_str());
    return QO_LIST_DAMAGED;
  }

  const auto trackCount = static_cast<std::int32_t>(tracks->children.size());
  std::int32_t result = trackCount;
  if (entries != nullptr) {
    result = std::clamp(maxCount, 0, trackCount);
    // Filled aside first, so that a call that fails has written none of the host's records.
    std::vector<TrackDetails> filled(static_cast<std::size_t>(result));
    for (std::size_t i = 0; i < filled.size(); ++i) {
      filled[i].structSize = sizeof(TrackDetails);
      FillTrackDetails(tracks->children[i], root, filled[i]);
    }
    auto* at = reinterpret_cast<unsigned char*>(entries);
    for (const TrackDetails& details : filled) {
      std::memcpy(at, &details, sizeof details);
      at += stride;
    }
  }
  if (space != nullptr) device::ReportSpace(space, root.c_str());
  return result;
}

}  // namespace halyard::ops
