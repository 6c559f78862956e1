/*
 * Creates, changes and deletes playlists across several lists that each hold a copy under the same
 * id. Each operation finds the lists or copies concerned, runs every check that can refuse the
 * edit, and only then changes the first record, so a refusal leaves no list altered and the copies
 * stay in step. The helpers pass around pointers into the model's child vectors, which hold only
 * until the vector they point into grows or shrinks.
 */
#include "itdb/playlist_edit.h"

#include <algorithm>
#include <set>
#include <vector>

#include "itdb/layout.h"
#include "itdb/new_playlist.h"
#include "itdb/playlists.h"

namespace halyard::itdb {
namespace {

using model::Kind;
using model::Record;

// Fewest tries at an id that no playlist has before giving up on the source.
constexpr int kIdTries = 64;

// The lists of the playlist data sets of type 2 and 3, in file order.
std::vector<Record*> EditedLists(model::Database& database) {
  // Lists of other data set types are left out here, though UnusedId does look at their ids.
  std::vector<Record*> lists;
  for (Record& dataSet : database.root.children) {
    const std::uint32_t type = model::DataSetType(dataSet);
    Record* list = model::ListOf(dataSet);
    if (list != nullptr && list->tag() == mhlp::kTag &&
        (type == model::data_set::kPlaylists || type == model::data_set::kPodcasts)) {
      lists.push_back(list);
    }
  }
  return lists;
}

// Where each list holds `id`; none when no list does, or one holds it twice.
std::optional<std::vector<Record*>> Holders(model::Database& database, std::uint64_t id) {
  std::vector<Record*> found;
  for (Record* list : EditedLists(database)) {
    Record* holder = nullptr;
    for (Record& playlist : list->children) {
      // A header too short for an id gives an empty optional, which differs from every number, so
      // such a playlist is never a holder.
      if (playlist.kind != Kind::Playlist || itdb::PlaylistIdOf(playlist) != id) continue;
      // One copy in each list is normal. Two in the same list leave it unclear which is meant, so
      // the whole lookup fails, even if other lists hold just one.
      if (holder != nullptr) return std::nullopt;
      holder = &playlist;
    }
    if (holder != nullptr) found.push_back(holder);
  }
  if (found.empty()) return std::nullopt;
  return found;
}

// Checks every member before an edit begins. Without a track list only an empty membership passes,
// so an empty playlist can still be made.
bool AllTracksExist(const model::Database& database, std::span<const std::int32_t> members) {
  const Record* tracks = model::TrackList(database);
  if (tracks == nullptr) return members.empty();
  std::set<std::uint32_t> ids;
  for (const Record& track : tracks->children) {
    if (const auto id = track.U32(mhit::kUniqueId)) ids.insert(*id);
  }
  return std::all_of(members.begin(), members.end(), [&](std::int32_t member) {
    // The sign is tested before the cast, which would turn -1 into 4294967295 and could match a
    // stored id.
    return member > 0 && ids.count(static_cast<std::uint32_t>(member)) != 0;
  });
}

// Collects ids from every playlist list, not just the edited ones, so a new id cannot clash with a
// playlist in a data set that stays untouched.
std::optional<std::uint64_t> UnusedId(model::Database& database, const RandomSource& random) {
  std::set<std::uint64_t> taken;
  for (Record& dataSet : database.root.children) {
    const Record* list = model::ListOf(dataSet);
    if (list == nullptr || list->tag() != mhlp::kTag) continue;
    for (const Record& playlist : list->children) {
      if (const auto id = itdb::PlaylistIdOf(playlist)) taken.insert(*id);
    }
  }
  for (int i = 0; i < kIdTries; ++i) {
    const std::uint64_t id = random();
    // Zero is passed over because UpdatePlaylist and DeletePlaylist refuse it, so a playlist with
    // that id could not be edited later.
    if (id != 0 && taken.count(id) == 0) return id;
  }
  return std::nullopt;
}

void SetMembers(Record& playlist, std::span<const std::int32_t> members, std::uint32_t timeStamp) {
  // Keeps the strings ahead of the first item and drops everything from there on. With two strings
  // and five items, two children remain before the new items are added.
  playlist.children.resize(model::FirstItemIndex(playlist));
  std::uint32_t position = 0;
  for (const std::int32_t member : members) {
    playlist.children.push_back(
        MakePlaylistItem(static_cast<std::uint32_t>(member), position++, timeStamp));
  }
}

// Replaces the title in place or adds one, leaving the other strings and the items as they are.
void SetTitle(Record& playlist, std::u16string_view name) {
  Record title = model::MakeTextString(mhod::kTypeTitle, name);
  const auto strings = model::FirstItemIndex(playlist);
  // The last title record is the one the device reads; it is the one replaced.
  for (std::size_t i = strings; i-- > 0;) {
    if (model::StringType(playlist.children[i]) == mhod::kTypeTitle) {
      playlist.children[i] = std::move(title);
      return;
    }
  }
  playlist.children.insert(playlist.children.begin(), std::move(title));
  // Only an added title changes the count, for instance from 1 to 2; a replaced one returned
  // above. A header too short for the count is left alone.
  if (const auto count = playlist.U16(mhyp::kStringCount16)) {
    playlist.SetU16(mhyp::kStringCount16, static_cast<std::uint16_t>(*count + 1));
  }
}

// The view settings record (type 100) among the master playlist's strings of `list`.
const Record* MasterSettings(const Record& list) {
  for (const Record& playlist : list.children) {
    if (playlist.kind != Kind::Playlist || !model::IsMaster(playlist)) continue;
    // A master without such a record does not end the search; the next playlist is tried.
    for (const Record& string : model::PlaylistStrings(playlist)) {
      if (model::StringType(string) == mhod::kTypeItemData) return &string;
    }
  }
  return nullptr;
}

}  // namespace

CreatedPlaylist CreatePlaylist(model::Database& database, std::u16string_view name,
                               std::span<const std::int32_t> members, std::uint32_t timeStamp,
                               const RandomSource& random) {
  const auto lists = EditedLists(database);
  if (lists.empty()) return {PlaylistEdit::NoPlaylistList, 0};
  if (!AllTracksExist(database, members)) return {PlaylistEdit::NoSuchTrack, 0};
  const auto id = UnusedId(database, random);
  if (!id) return {PlaylistEdit::NoIdLeft, 0};
  // AllTracksExist has refused zero and negative members, so each value survives the change to
  // unsigned.
  const std::vector<std::uint32_t> trackIds(members.begin(), members.end());
  for (Record* list : lists) {
    // The settings pointer leads into this same list's children. The new record has taken its copy
    // before push_back runs, so a reallocation there does no harm.
    list->children.push_back(
        MakeNormalPlaylist(*list, *id, name, trackIds, timeStamp, MasterSettings(*list)));
  }
  return {PlaylistEdit::Done, *id};
}

PlaylistEdit UpdatePlaylist(model::Database& database, std::uint64_t playlistId,
                            std::optional<std::u16string_view> name,
                            std::optional<std::span<const std::int32_t>> members,
                            std::uint32_t timeStamp) {
  if (EditedLists(database).empty()) return PlaylistEdit::NoPlaylistList;
  if (playlistId == 0) return PlaylistEdit::NoOwnId;
  // These pointers stay good through the edit, since SetTitle and SetMembers change the children
  // of a playlist and never the list that contains it.
  const auto holders = Holders(database, playlistId);
  if (!holders) return PlaylistEdit::NoSuchPlaylist;
  // Kind and tracks matter only for new members, so a rename alone is accepted for a master, smart
  // or podcasts playlist too. Every copy must be normal before any is changed.
  if (members) {
    for (const Record* playlist : *holders) {
      if (KindOf(*playlist) != PlaylistKind::Normal) return PlaylistEdit::Fixed;
    }
    if (!AllTracksExist(database, *members)) return PlaylistEdit::NoSuchTrack;
  }
  for (Record* playlist : *holders) {
    if (name) SetTitle(*playlist, *name);
    if (members) SetMembers(*playlist, *members, timeStamp);
  }
  return PlaylistEdit::Done;
}

PlaylistEdit DeletePlaylist(model::Database& database, std::uint64_t playlistId) {
  if (EditedLists(database).empty()) return PlaylistEdit::NoPlaylistList;
  if (playlistId == 0) return PlaylistEdit::NoOwnId;
  const auto holders = Holders(database, playlistId);
  if (!holders) return PlaylistEdit::NoSuchPlaylist;
  // One copy flagged as master is enough to keep the playlist in all lists.
  for (const Record* playlist : *holders) {
    if (model::IsMaster(*playlist)) return PlaylistEdit::IsMaster;
  }
  // Goes by id again instead of using the holders, because erasing shifts the records those
  // pointers lead to. Holders has already shown that a list has at most one match.
  for (Record* list : EditedLists(database)) {
    auto& children = list->children;
    children.erase(std::remove_if(children.begin(), children.end(),
                                  [&](const Record& playlist) {
                                    return playlist.kind == Kind::Playlist &&
                                           itdb::PlaylistIdOf(playlist) == playlistId;
                                  }),
                   children.end());
  }
  return PlaylistEdit::Done;
}

}  // namespace halyard::itdb
