#include "ops/playlist_edit_result.h"

#include "Qo_Halyard.h"
#include "log/log.h"
#include "ops/playlist_id_text.h"

namespace halyard::ops {

std::int32_t EditResult(const char16_t* exportName, itdb::PlaylistEdit outcome,
                        std::uint64_t playlistId) {
  using itdb::PlaylistEdit;
  const auto id = HexOf(playlistId);
  switch (outcome) {
    case PlaylistEdit::Done:
      return QO_RESULT_OK;
    case PlaylistEdit::NoPlaylistList:
      log::Format(u"%s error: the database has no playlist data set.\r", exportName);
      return QO_RESULT_DAMAGED;
    case PlaylistEdit::NoSuchPlaylist:
      log::Format(u"%s error: no playlist %s.\r", exportName, id.c_str());
      return QO_RESULT_NO_SUCH_TRACK;
    case PlaylistEdit::NoSuchTrack:
      log::Format(u"%s error: a member names no track.\r", exportName);
      return QO_RESULT_NO_SUCH_TRACK;
    case PlaylistEdit::Fixed:
      log::Format(u"%s error: the members of playlist %s are not changed this way.\r", exportName,
                  id.c_str());
      return QO_RESULT_PLAYLIST_FIXED;
    case PlaylistEdit::IsMaster:
      log::Format(u"%s error: playlist %s is the master playlist.\r", exportName, id.c_str());
      return QO_RESULT_PLAYLIST_FIXED;
    case PlaylistEdit::NoOwnId:
      // Listed (and read) as id 0, but never changed: which list's id-less playlist is the same
      // playlist cannot be told, and a rename or deletion by 0 would reach them all.
      log::Format(u"%s error: playlist %s has no id of its own and is not changed.\r", exportName,
                  id.c_str());
      return QO_RESULT_PLAYLIST_FIXED;
    case PlaylistEdit::NoIdLeft:
      log::Format(u"%s error: no playlist id left.\r", exportName);
      return QO_RESULT_NOT_REWRITTEN;
  }
  return QO_RESULT_NOT_REWRITTEN;
}

}  // namespace halyard::ops
