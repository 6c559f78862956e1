#include "ops/list_playlists.h"
#include "Qo_Halyard.h"
#include "api/guard.h"

extern "C" QO_HALYARD_API int32_t QO_HALYARD_CALL KvListPlaylists(const QoChar* drive,
                                                                  PlaylistDetails* entries,
                                                                  int32_t maxCount) {
  return halyard::api::Guarded(QO_LIST_NOT_READ, [&] {
    return halyard::ops::ListPlaylists(halyard::api::Utf16(drive), entries, maxCount);
  });
}
