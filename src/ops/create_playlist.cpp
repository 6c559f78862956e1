#include <random>
#include <span>

#include "itdb/playlist_edit.h"
#include "log/log.h"
#include "ops/device_time.h"
#include "ops/playlist_edit_result.h"
#include "ops/playlist_writers.h"
#include "ops/rewrite_with.h"

namespace halyard::ops {

std::int32_t CreatePlaylist(const char16_t* drive, const char16_t* name,
                            const std::int32_t* trackIds, std::int32_t count,
                            std::uint64_t* playlistId, DeviceSpace* space) {
  constexpr const char16_t* kExport = u"KvCreatePlaylist";
  log::Text(u"In the function of KvCreatePlaylist.\r");
  if (name == nullptr || name[0] == 0 || count < 0 || (trackIds == nullptr && count > 0) ||
      playlistId == nullptr) {
    log::Text(u"KvCreatePlaylist error: bad argument.\r");
    return QO_RESULT_BAD_ARGUMENT;
  }
  const std::span<const std::int32_t> members(trackIds, static_cast<std::size_t>(count));
  std::uint64_t created = 0;
  const std::int32_t result = RewriteWith(
      kExport, drive,
      [&](itdb::model::Database& model) {
        std::mt19937_64 generator{std::random_device{}()};
        const auto made = itdb::CreatePlaylist(model, name, members, DeviceTimeNow(),
                                               [&] { return generator(); });
        created = made.playlistId;
        return EditResult(kExport, made.outcome, 0);
      },
      space);
  if (result == QO_RESULT_OK) *playlistId = created;
  return result;
}

}  // namespace halyard::ops
