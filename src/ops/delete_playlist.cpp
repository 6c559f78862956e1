#include "itdb/playlist_edit.h"
#include "log/log.h"
#include "ops/playlist_edit_result.h"
#include "ops/playlist_writers.h"
#include "ops/rewrite_with.h"

namespace halyard::ops {

std::int32_t DeletePlaylist(const char16_t* drive, std::uint64_t playlistId, DeviceSpace* space) {
  constexpr const char16_t* kExport = u"KvDeletePlaylist";
  log::Text(u"In the function of KvDeletePlaylist.\r");
  return RewriteWith(
      kExport, drive,
      [&](itdb::model::Database& model) {
        return EditResult(kExport, itdb::DeletePlaylist(model, playlistId), playlistId);
      },
      space);
}

}  // namespace halyard::ops
