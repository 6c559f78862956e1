#include <optional>
#include <span>
#include <string_view>

#include "itdb/playlist_edit.h"
#include "log/log.h"
#include "ops/device_time.h"
#include "ops/playlist_edit_result.h"
#include "ops/playlist_writers.h"
#include "ops/rewrite_with.h"

namespace halyard::ops {

std::int32_t UpdatePlaylist(const char16_t* drive, std::uint64_t playlistId, const char16_t* name,
                            const std::int32_t* trackIds, std::int32_t count, DeviceSpace* space) {
  constexpr const char16_t* kExport = u"KvUpdatePlaylist";
  log::Text(u"In the function of KvUpdatePlaylist.\r");
  const bool keepName = name == nullptr;
  const bool keepMembers = count == -1;
  if ((name != nullptr && name[0] == 0) || count < -1 || (trackIds == nullptr && count > 0) ||
      (keepName && keepMembers)) {
    log::Text(u"KvUpdatePlaylist error: bad argument.\r");
    return QO_RESULT_BAD_ARGUMENT;
  }
  std::optional<std::u16string_view> newName;
  if (!keepName) newName = name;
  std::optional<std::span<const std::int32_t>> members;
  if (!keepMembers) members.emplace(trackIds, static_cast<std::size_t>(count));
  return RewriteWith(
      kExport, drive,
      [&](itdb::model::Database& model) {
        return EditResult(
            kExport, itdb::UpdatePlaylist(model, playlistId, newName, members, DeviceTimeNow()),
            playlistId);
      },
      space);
}

}  // namespace halyard::ops
