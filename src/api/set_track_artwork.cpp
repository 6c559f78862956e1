#include "ops/set_track_artwork.h"
#include "Qo_Halyard.h"
#include "api/guard.h"

extern "C" QO_HALYARD_API int32_t QO_HALYARD_CALL KvSetTrackArtwork(const QoChar* drive,
                                                                    int32_t trackId,
                                                                    const QoChar* imagePath,
                                                                    DeviceSpace* space) {
  return halyard::api::Guarded(QO_RESULT_NOT_REWRITTEN, [&] {
    return halyard::ops::SetTrackArtwork(halyard::api::Utf16(drive), trackId,
                                         halyard::api::Utf16(imagePath), space);
  });
}
