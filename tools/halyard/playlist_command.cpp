// halyard playlist ACTION ...: one playlist shown, made, refilled, reordered, renamed or deleted
// through KvGetPlaylistTracks, KvCreatePlaylist, KvUpdatePlaylist and KvDeletePlaylist. A
// playlist is named by its name or its id as halyard playlists shows it; tracks by their ids as
// halyard list shows them. add, remove and move read the members and write them back whole.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command.h"
#include "json_text.h"
#include "playlist_lookup.h"
#include "result_text.h"
#include "shown_text.h"
#include "whole_number.h"

namespace halyard::tool {
namespace {

// What an action gets: PlaylistCommand fills it once and the actions only read it. With root and
// words set, words[0] is the playlist, or for create the new name.
struct Context {
  // Not owned: points into a string held by PlaylistCommand, or is null when no drive was given.
  const QoChar* root = nullptr;
  bool json = false;
  std::vector<std::string> words;  // after the action
};

std::string Quoted(const std::string& name) {
  return "\"" + ShownText(name) + "\"";
}

// The tracks on the device by id: title and artist, for show and for naming a missing member.
struct TrackText {
  std::string title;
  std::string artist;
};
std::optional<std::map<std::int32_t, TrackText>> ReadTracks(const QoChar* root) {
  // A null buffer asks only for the number of tracks; a negative number is a failure code.
  const int32_t count = KvListTracks(root, nullptr, 0, nullptr);
  if (count < 0) {
    FailWithResult(Export::ListTracks, count, "list the tracks");
    return std::nullopt;
  }
  // One element more than counted leaves room for a track added between the two calls, and makes
  // tracks[0] exist when the count is 0.
  std::vector<TrackDetails> tracks(static_cast<std::size_t>(count) + 1);
  tracks[0].structSize = sizeof(TrackDetails);
  const int32_t listed =
      KvListTracks(root, tracks.data(), static_cast<int32_t>(tracks.size()), nullptr);
  if (listed < 0) {
    FailWithResult(Export::ListTracks, listed, "list the tracks");
    return std::nullopt;
  }
  std::map<std::int32_t, TrackText> byId;
  for (int32_t i = 0; i < listed; ++i) {
    const TrackDetails& t = tracks[static_cast<std::size_t>(i)];
    // Titles and artists are copied out as strings, so the map outlives the buffer.
    byId[t.trackId] = {FromQo(t.title), FromQo(t.artist)};
  }
  return byId;
}

// The track ids of words[from..to) of the command line; none (after the usage error in `status`)
// when one is no 32-bit whole number.
std::optional<std::vector<std::int32_t>> TrackIds(const std::vector<std::string>& words,
                                                  std::size_t from, std::size_t to, int& status) {
  std::vector<std::int32_t> ids;
  // The bound is clamped to the number of words, so SIZE_MAX means "to the end". An empty range
  // gives an empty list, not a failure.
  for (std::size_t i = from; i < std::min(to, words.size()); ++i) {
    const auto id = ParseWhole(words[i], kInt32Range);
    if (!id) {
      status = UsageError(RangeText("a track identifier", kInt32Range) +
                          " (see halyard list), not " + words[i]);
      return std::nullopt;
    }
    // Cannot lose digits: kInt32Range has already limited the value.
    ids.push_back(static_cast<std::int32_t>(*id));
  }
  return ids;
}

// A writer's failure: a member that names no track is named (the library says only that one
// does), a playlist without an id of its own is explained; the rest as every command reports.
int FailWrite(const Context& c, Export which, int32_t result, const std::string& action,
              std::optional<std::uint64_t> playlistId, const std::vector<std::int32_t>& members) {
  // Tracks are listed again only for this result, and the first member missing from the listing is
  // named: members 5, 9, 12 with tracks 5 and 12 on the device give 9. When every member is found,
  // the general report below is used. Rename and delete pass no members and skip this.
  if (result == QO_RESULT_NO_SUCH_TRACK && !members.empty()) {
    if (const auto tracks = ReadTracks(c.root)) {
      for (const std::int32_t id : members) {
        if (tracks->count(id) == 0) {
          return Fail("there is no track " + std::to_string(id) +
                      " on the device (see halyard list); nothing changed");
        }
      }
    }
  }
  // An empty optional never equals 0, so create, which has no id yet, passes nullopt and does not
  // get this explanation.
  if (result == QO_RESULT_PLAYLIST_FIXED && playlistId == 0u) {
    return Fail(action + ": the playlist has no id of its own (it is listed with id " + IdText(0) +
                "), so the library reads it but does not change it; nothing changed");
  }
  return FailWithResult(which, result, action);
}

// `tracks` is passed apart from the playlist because playlist.trackCount is the number read before
// the change. In JSON the verb is the key that holds the id: "changed" with id 0x1A begins
// {"changed": "000000000000001A".
void PrintDone(const Context& c, const char* verb, const Playlist& playlist, std::size_t tracks,
               const DeviceSpace& space) {
  if (c.json) {
    std::printf(
        "{\"%s\": \"%s\", \"name\": %s, \"trackCount\": %zu, \"freeMb\": %d, \"totalMb\": %d}\n",
        verb, IdText(playlist.id).c_str(), JsonString(playlist.name).c_str(), tracks, space.freeMb,
        space.totalMb);
    return;
  }
  std::printf("%s playlist %s %s", verb, IdText(playlist.id).c_str(),
              Quoted(playlist.name).c_str());
  // Compared as text through string_view; comparing the two char pointers would compare addresses.
  if (std::string_view(verb) == "deleted") {
    std::printf(" (its tracks stay on the device)");
  } else {
    std::printf(": %zu track%s", tracks, tracks == 1 ? "" : "s");
  }
  std::printf("; free %d MiB of %d MiB\n", space.freeMb, space.totalMb);
}

// The playlist the first word names, with its members when `members` is asked for.
struct Named {
  Playlist playlist;
  std::vector<std::int32_t> members;
};
// Needs words[0], which the `fewest` of every action guarantees. The functions it calls print
// their own failures, so a caller that gets nothing just returns 1.
std::optional<Named> NamedPlaylist(const Context& c, bool members) {
  const auto playlists = ReadPlaylists(c.root);
  if (!playlists) return std::nullopt;
  auto playlist = FindPlaylist(*playlists, c.words[0]);
  if (!playlist) return std::nullopt;
  Named named{std::move(*playlist), {}};
  if (members) {
    // Members are read by id alone, so several playlists with id 0 look the same to the library
    // even though the user picked one by name. The warning appears only when the chosen playlist
    // is one of them and there is at least one more.
    const auto idLess = std::count_if(playlists->begin(), playlists->end(),
                                      [](const Playlist& p) { return p.id == 0; });
    if (named.playlist.id == 0 && idLess > 1) {
      Warn(std::to_string(idLess) +
           " playlists have no id of their own; the library reads the "
           "members of the first of them");
    }
    auto read = ReadMembers(c.root, named.playlist);
    if (!read) return std::nullopt;
    named.members = std::move(*read);
  }
  return named;
}

// Writes `members` as the playlist's items.
int Refill(const Context& c, const Named& named, const std::vector<std::int32_t>& members) {
  DeviceSpace space{};
  // The null name leaves the name alone. The count is the length of the new list, so a playlist
  // that remove has emptied is written with 0, unlike the -1 with which Rename leaves the items
  // alone.
  const int32_t result = KvUpdatePlaylist(c.root, named.playlist.id, nullptr, members.data(),
                                          static_cast<int32_t>(members.size()), &space);
  if (result != QO_RESULT_OK) {
    return FailWrite(c, Export::UpdatePlaylist, result,
                     "change playlist " + Quoted(named.playlist.name), named.playlist.id, members);
  }
  PrintDone(c, "changed", named.playlist, members.size(), space);
  return 0;
}

// Prints the members in playlist order, repeats included. JSON gives only the ids, so the track
// listing is read for the text form alone.
int Show(const Context& c) {
  const auto named = NamedPlaylist(c, true);
  if (!named) return 1;
  const Playlist& p = named->playlist;
  if (c.json) {
    std::printf("{\"playlistId\": \"%s\", \"kind\": \"%s\", \"name\": %s, \"trackIds\": [",
                IdText(p.id).c_str(), KindText(p.kind).c_str(), JsonString(p.name).c_str());
    for (std::size_t i = 0; i < named->members.size(); ++i) {
      std::printf("%s%d", i == 0 ? "" : ", ", named->members[i]);
    }
    std::printf("]}\n");
    return 0;
  }
  const auto tracks = ReadTracks(c.root);
  if (!tracks) return 1;
  const std::size_t count = named->members.size();
  std::printf("playlist %s %s: %s, %zu track%s\n", IdText(p.id).c_str(), Quoted(p.name).c_str(),
              KindText(p.kind).c_str(), count, count == 1 ? "" : "s");
  for (std::size_t i = 0; i < count; ++i) {
    // A member whose track is not on the device keeps its row, so the numbers shown stay the
    // positions that move takes.
    const std::int32_t id = named->members[i];
    const auto track = tracks->find(id);
    std::string text = "(no such track)";
    if (track != tracks->end()) {
      text = ShownText(track->second.title);
      if (!track->second.artist.empty()) text += " by " + ShownText(track->second.artist);
    }
    std::printf("%4zu  %10d  %s\n", i + 1, id, text.c_str());
  }
  return 0;
}

// The name and all ids are checked before the device is read. With no ids the playlist is created
// empty.
int Create(const Context& c) {
  const std::string& name = c.words[0];
  if (name.empty()) return UsageError("a playlist's name cannot be empty");
  int status = 0;
  const auto members = TrackIds(c.words, 1, SIZE_MAX, status);
  if (!members) return status;
  // Two playlists of one name are named by their ids from then on: said, not refused.
  if (const auto playlists = ReadPlaylists(c.root)) {
    for (const Playlist& p : *playlists) {
      if (p.name == name) {
        Warn("playlist " + IdText(p.id) + " is named " + Quoted(name) +
             " too; the playlist commands will need the ids");
      }
    }
  } else {
    return 1;
  }
  const auto qoName = ToQo(name);
  // Filled in by the library; PrintDone shows it so that the user can name the new playlist by id.
  std::uint64_t id = 0;
  DeviceSpace space{};
  const int32_t result = KvCreatePlaylist(c.root, qoName.c_str(), members->data(),
                                          static_cast<int32_t>(members->size()), &id, &space);
  if (result != QO_RESULT_OK) {
    return FailWrite(c, Export::CreatePlaylist, result, "create playlist " + Quoted(name),
                     std::nullopt, *members);
  }
  // The 0 for trackCount is never printed: PrintDone takes the count from its own argument.
  PrintDone(c, "created", Playlist{id, QO_PLAYLIST_NORMAL, 0, name}, members->size(), space);
  return 0;
}

// Ids are parsed first, so a mistyped one ends the command before the device is read.
int Add(const Context& c) {
  int status = 0;
  const auto added = TrackIds(c.words, 1, SIZE_MAX, status);
  if (!added) return status;
  const auto named = NamedPlaylist(c, true);
  if (!named) return 1;
  std::vector<std::int32_t> members = named->members;
  // Nothing is filtered out, so an id already present is added again: 4, 7 plus 7 becomes 4, 7, 7.
  members.insert(members.end(), added->begin(), added->end());
  return Refill(c, *named, members);
}

// Edits a copy of the member list and writes it only after every id was found, so one wrong id
// leaves the playlist as it was.
int Remove(const Context& c) {
  int status = 0;
  const auto removed = TrackIds(c.words, 1, SIZE_MAX, status);
  if (!removed) return status;
  const auto named = NamedPlaylist(c, true);
  if (!named) return 1;
  std::vector<std::int32_t> members = named->members;
  for (const std::int32_t id : *removed) {
    // Checked against the list as already reduced, so an id given twice stops here the second
    // time.
    if (std::find(members.begin(), members.end(), id) == members.end()) {
      return Fail("track " + std::to_string(id) + " is not in playlist " +
                  Quoted(named->playlist.name) + "; nothing changed");
    }
    // Takes out all items with this id: removing 4 from 4, 7, 4 leaves 7.
    std::erase(members, id);
  }
  return Refill(c, *named, members);
}

// The position is the place the track has in the finished list, counted from 1.
int Move(const Context& c) {
  int status = 0;
  // Reads just word 1. With the three words the action table demands, the result holds exactly one
  // id, so front() below is valid.
  const auto id = TrackIds(c.words, 1, 2, status);
  if (!id) return status;
  const auto named = NamedPlaylist(c, true);
  if (!named) return 1;
  std::vector<std::int32_t> members = named->members;
  // The upper end is at least 1 so that the range stays valid for an empty playlist; the search
  // for the track then reports that it is not there.
  const WholeRange positions{1,
                             static_cast<std::int64_t>(std::max<std::size_t>(members.size(), 1))};
  // Parsed only now because the allowed range depends on how many members were read.
  const auto position = ParseWhole(c.words[2], positions);
  if (!position) return UsageError(RangeText("the position in the playlist", positions));
  const auto at = std::find(members.begin(), members.end(), id->front());
  if (at == members.end()) {
    return Fail("track " + std::to_string(id->front()) + " is not in playlist " +
                Quoted(named->playlist.name) + "; nothing changed");
  }
  // The track's first item moves; repeats further on stay where they are.
  members.erase(at);
  // The erase came first, so the index applies to the shortened list. Moving 20 to position 3 in
  // 10, 20, 30, 40 leaves 10, 30, 40 and inserts at index 2, giving 10, 30, 20, 40. Position 4
  // gives index 3, the end of the shortened list, which insert accepts.
  members.insert(members.begin() + static_cast<std::ptrdiff_t>(*position - 1), id->front());
  return Refill(c, *named, members);
}

// Changes only the name, so the members are not read. Unlike create, it gives no warning when
// another playlist already has the new name.
int Rename(const Context& c) {
  const std::string& name = c.words[1];
  if (name.empty()) return UsageError("a playlist's name cannot be empty");
  const auto named = NamedPlaylist(c, false);
  if (!named) return 1;
  const auto qoName = ToQo(name);
  DeviceSpace space{};
  const int32_t result =
      KvUpdatePlaylist(c.root, named->playlist.id, qoName.c_str(), nullptr, -1, &space);
  if (result != QO_RESULT_OK) {
    return FailWrite(c, Export::UpdatePlaylist, result,
                     "rename playlist " + Quoted(named->playlist.name), named->playlist.id, {});
  }
  // The report shows the new name with the old id and count, which a rename does not change.
  Playlist renamed = named->playlist;
  renamed.name = name;
  PrintDone(c, "renamed", renamed, renamed.trackCount, space);
  return 0;
}

// Passes only the id to the library; the playlist found beforehand supplies the name for the
// messages.
int Delete(const Context& c) {
  const auto named = NamedPlaylist(c, false);
  if (!named) return 1;
  DeviceSpace space{};
  const int32_t result = KvDeletePlaylist(c.root, named->playlist.id, &space);
  if (result != QO_RESULT_OK) {
    return FailWrite(c, Export::DeletePlaylist, result,
                     "delete playlist " + Quoted(named->playlist.name), named->playlist.id, {});
  }
  // The count is the one from before the deletion. The text form leaves it out, but JSON prints it
  // as trackCount.
  PrintDone(c, "deleted", named->playlist, named->playlist.trackCount, space);
  return 0;
}

// One row of the action table. `fewest` and `most` count the words after the action's name, and
// the handlers index c.words relying on them without checking again.
struct Action {
  const char* name;
  const char* form;  // what follows the action's name
  std::size_t fewest;
  std::size_t most;  // SIZE_MAX: any number
  int (*run)(const Context&);
};
// A new action also has to be added to the two usage errors in PlaylistCommand and to the
// command's usage and summary, which spell the actions out separately.
constexpr Action kActions[] = {
    {"show", "PLAYLIST", 1, 1, Show},
    {"create", "NAME [ID...]", 1, SIZE_MAX, Create},
    {"add", "PLAYLIST ID...", 2, SIZE_MAX, Add},
    {"remove", "PLAYLIST ID...", 2, SIZE_MAX, Remove},
    {"move", "PLAYLIST ID POSITION", 3, 3, Move},
    {"rename", "PLAYLIST NAME", 2, 2, Rename},
    {"delete", "PLAYLIST", 1, 1, Delete},
};

// Takes the options, finds the action by its exact name, checks its number of words and runs it.
// The device is not touched before the action runs.
int PlaylistCommand(Args& args) {
  Context c;
  c.json = args.Flag("--json");
  const auto drive = DriveArgument(args);
  // `drive` owns the characters and has to stay in scope until the action returns.
  c.root = drive.empty() ? nullptr : drive.c_str();
  // Comes after --json and --drive have been taken from args, so that those two are not refused.
  if (const int status = RefuseUntaken(args)) return status;
  const auto& words = args.Positional();
  if (words.empty()) {
    return UsageError(
        "playlist needs an action: show, create, add, remove, move, rename or delete");
  }
  for (const Action& action : kActions) {
    if (words[0] != action.name) continue;
    // The action's name is dropped, so "add Mix 12" leaves Mix as word 0 and 12 as word 1.
    c.words.assign(words.begin() + 1, words.end());
    // "add Mix" leaves one word where add needs two, and is answered with the form from the table.
    if (c.words.size() < action.fewest || c.words.size() > action.most) {
      return UsageError(std::string("playlist ") + action.name + " takes " + action.form);
    }
    return action.run(c);
  }
  return UsageError("playlist has no action '" + words[0] +
                    "': show, create, add, remove, move, rename or delete");
}

}  // namespace

// Run reads the accepted options out of the usage string, so --json and --drive have to stay in
// it.
HALYARD_COMMAND(playlist, "playlist",
                "playlist show|create|add|remove|move|rename|delete ... [--json] [--drive E:\\]",
                "show PLAYLIST: its tracks in order; create NAME [ID...]: a playlist of those "
                "tracks; add PLAYLIST ID...: tracks added at its end; remove PLAYLIST ID...: every "
                "item of those tracks taken out; move PLAYLIST ID POSITION: the track's first item "
                "moved to that position (from 1); rename PLAYLIST NAME; delete PLAYLIST: the "
                "playlist, never its tracks. PLAYLIST is a playlist's name or its id as halyard "
                "playlists shows it (a name two playlists share needs the id), ID a track's id as "
                "halyard list shows it",
                PlaylistCommand);

}  // namespace halyard::tool
