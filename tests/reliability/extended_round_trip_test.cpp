// Random steps on one device, mixing the metadata writer (KvAddTrack, KvDeleteTrack), the first
// writers (KvWriteMusicEx, KvDeleteMusicEx, on the layouts they rewrite), the playlist writers
// (KvCreatePlaylist, KvUpdatePlaylist, KvDeletePlaylist, and their refusals), corrections of a
// track (KvUpdateTrack) and libgpod parsing and writing the whole database again. After every step
// the device holds what a model of the steps says, read two ways: through the exports
// (KvListTracks, KvListPlaylists, KvGetPlaylistTracks) and by libgpod (where it is built), which
// must see the same tracks and the same playlists, in the same order, with the same members in the
// same order (the master's as a set: see ExpectAsModelled). The independent library check finds the
// file consistent (and its sort indexes in order after a metadata step).
//
// libgpod numbers the tracks afresh when it writes, so the model knows them by location. It
// models the normal playlists exactly and the master as every track once; a smart or podcasts
// playlist's members follow rules libgpod applies when it writes, so there the two readers must
// only agree.
//
// Each sequence is fixed by its seed. HALYARD_ROUND_TRIP_STEPS sets the steps of each sequence
// (a long run: 10000); CI runs the default.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Qo_Halyard.h"
#include "itdb/device_fixture.h"
#include "reliability/qo_text.h"
#include "reliability/round_trip_steps.h"
#include "support/gpod_peer.h"
#include "support/library_check.h"
#include "support/test_data.h"
#include "text/utf8.h"

namespace halyard::test {
namespace {

constexpr int kSuiteSteps = 150;

const char* const kSources[] = {"cbr64-mono.mp3", "aac-stereo.m4a", "vbr-joint-id3v2.mp3"};
const char16_t* const kArtists[] = {u"Abba", u"queen", u"Queen", u"Zed"};
// Names repeat on purpose: the writers find playlists by id, never by name.
const std::u16string kPlaylistNames[] = {
    u"Mix", u"Road \U0001F697",        u"Évening", u"日本の歌",
    u"Mix", std::u16string(200, u'L'),  // long, still inside the listing's 256 units
};

// A track's texts as both readers see them; a missing text is empty.
struct SeenTrack {
  std::u16string title, artist, album;
  bool operator==(const SeenTrack&) const = default;
};
void PrintTo(const SeenTrack& track, std::ostream* out) {
  *out << '"' << ToUtf8(track.title) << "\" by \"" << ToUtf8(track.artist) << "\" on \""
       << ToUtf8(track.album) << '"';
}

// A playlist as a reader sees it: members by location, in its order.
struct SeenPlaylist {
  std::uint32_t kind = 0;  // QO_PLAYLIST_*
  std::u16string name;
  std::vector<std::u16string> members;
  bool operator==(const SeenPlaylist&) const = default;
};
void PrintTo(const SeenPlaylist& playlist, std::ostream* out) {
  *out << "{kind " << playlist.kind << " \"" << ToUtf8(playlist.name) << "\":";
  for (const auto& member : playlist.members) *out << ' ' << ToUtf8(member);
  *out << '}';
}

// A whole library as a reader sees it.
struct Seen {
  std::map<std::u16string, SeenTrack> tracks;       // by location
  std::map<std::u16string, std::uint32_t> ratings;  // ours only: libgpod's view leaves them out
  std::vector<SeenPlaylist> playlists;              // the master first
  std::vector<std::uint64_t> playlistIds;           // ours only; libgpod's view leaves them out
  std::map<std::u16string, std::int32_t> trackIds;  // location -> id, ours only
};

struct ModelPlaylist {
  std::uint64_t id = 0;
  SeenPlaylist seen;  // members kept only for a normal playlist
};

struct Library {
  std::map<std::u16string, SeenTrack> tracks;  // by location
  std::map<std::u16string, std::uint32_t> ratings;
  std::vector<ModelPlaylist> playlists;  // as listed, the master first
};

enum class Step {
  Add,
  Delete,
  BasicAdd,
  BasicDelete,
  Rewrite,
  CreatePlaylist,
  RenamePlaylist,
  RefillPlaylist,
  DeletePlaylist,
  RefusedPlaylistChange,
  EditTrack,
};

// How often each step comes: adds and new playlists above deletions (the first writers refuse
// every database libgpod wrote), held back by Choose.
constexpr std::pair<Step, unsigned> kWeights[] = {
    {Step::Add, 3},
    {Step::Delete, 1},
    {Step::BasicAdd, 1},
    {Step::BasicDelete, 1},
    {Step::Rewrite, 1},
    {Step::CreatePlaylist, 2},
    {Step::RenamePlaylist, 1},
    {Step::RefillPlaylist, 2},
    {Step::DeletePlaylist, 1},
    {Step::RefusedPlaylistChange, 1},
    {Step::EditTrack, 2},
};

std::u16string Location(const std::u16string& root, const std::u16string& devicePath) {
  std::u16string location = u":" + devicePath.substr(root.size());
  for (char16_t& unit : location) unit = unit == u'\\' ? u':' : unit;
  return location;
}

class ExtendedRoundTrip : public DeviceTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    MakeFolder(root + u"iPod_Control\\Music");
    MakeFolder(root + u"iPod_Control\\Music\\F00");
    MakeFolder(root + u"iPod_Control\\Music\\F01");
    MakeFolder(root + u"iPod_Control\\Music\\F23");
    for (const char* name : kSources) {
      const std::u16string path = media_ + FromUtf8(name);
      ASSERT_TRUE(WriteBytes(path, DataFile(name)));
      sources_.push_back(path);
    }
    if (GetParam()) {
      if (!Gpod::Available()) GTEST_SKIP() << "libgpod not built";
      auto written = GpodLibraryPeer::Write({
          {"Wonder", "Queen", "Hits", "Rock", 2, ":iPod_Control:Music:F00:W.mp3"},
          {"Anthem", "Abba", "Gold", "Pop", 1, ":iPod_Control:Music:F01:A.mp3"},
          {"Episode", "Host", "Show", "Podcast", 1, ":iPod_Control:Music:F00:E.mp3"},
      });
      ASSERT_TRUE(written);
      Install(*written);
    } else {
      DatabaseShape shape;
      shape.dataSetCount = 3;
      shape.tracks = SimpleTracks(3);
      shape.masterIndexes = {MasterIndex::Sort, MasterIndex::Jump};
      shape.playlists = {{u"Mix", {1, 3}}, {u"Twice", {2, 2}}};
      Install(BuildDatabase(shape));
    }
    // The model starts as the exports read the installed database; the first check holds it
    // against libgpod's reading.
    const Seen ours = Ours();
    for (const auto& [location, track] : ours.tracks) PutMedia(location, 100);
    library_.tracks = ours.tracks;
    library_.ratings = ours.ratings;
    ASSERT_EQ(ours.playlists.size(), ours.playlistIds.size());
    for (std::size_t i = 0; i < ours.playlists.size(); ++i) {
      library_.playlists.push_back({ours.playlistIds[i], ours.playlists[i]});
    }
    ASSERT_NO_FATAL_FAILURE(ExpectAsModelled());
  }

  // The device as the exports list it.
  Seen Ours() const {
    Seen seen;
    const std::int32_t trackCount = KvListTracks(Q(root), nullptr, 0, nullptr);
    EXPECT_GE(trackCount, 0);
    std::vector<TrackDetails> tracks(static_cast<std::size_t>(std::max(trackCount, 0)) + 1);
    tracks[0].structSize = sizeof(TrackDetails);
    EXPECT_EQ(KvListTracks(Q(root), tracks.data(), trackCount, nullptr), trackCount);
    std::map<std::int32_t, std::u16string> locations;
    for (std::int32_t i = 0; i < trackCount; ++i) {
      const std::u16string location = Location(root, Text(tracks[i].devicePath));
      seen.tracks[location] = {Text(tracks[i].title), Text(tracks[i].artist),
                               Text(tracks[i].album)};
      seen.ratings[location] = tracks[i].rating;
      seen.trackIds[location] = tracks[i].trackId;
      locations[tracks[i].trackId] = location;
    }
    const std::int32_t playlistCount = KvListPlaylists(Q(root), nullptr, 0);
    EXPECT_GT(playlistCount, 0);
    std::vector<PlaylistDetails> playlists(static_cast<std::size_t>(std::max(playlistCount, 1)));
    playlists[0].structSize = sizeof(PlaylistDetails);
    EXPECT_EQ(KvListPlaylists(Q(root), playlists.data(), playlistCount), playlistCount);
    for (std::int32_t i = 0; i < playlistCount; ++i) {
      SeenPlaylist playlist{playlists[i].kind, Text(playlists[i].name), {}};
      const std::uint64_t id = playlists[i].playlistId;
      const std::int32_t count = KvGetPlaylistTracks(Q(root), id, nullptr, 0);
      EXPECT_EQ(count, static_cast<std::int32_t>(playlists[i].trackCount));
      std::vector<std::int32_t> ids(static_cast<std::size_t>(std::max(count, 0)) + 1);
      EXPECT_EQ(KvGetPlaylistTracks(Q(root), id, ids.data(), count), count);
      for (std::int32_t m = 0; m < count; ++m) {
        const auto found = locations.find(ids[m]);
        playlist.members.push_back(found != locations.end()
                                       ? found->second
                                       : u"no track " + FromUtf8(std::to_string(ids[m])));
      }
      seen.playlists.push_back(std::move(playlist));
      seen.playlistIds.push_back(id);
    }
    return seen;
  }

  // The device as libgpod reads it; none when it refuses the database.
  static std::optional<Seen> Libgpods(const std::vector<std::byte>& database) {
    const auto read = GpodLibraryPeer::Read(database);
    if (!read) return std::nullopt;
    Seen seen;
    for (const auto& track : read->tracks)
      seen.tracks[FromUtf8(track.ipodPath)] = {FromUtf8(track.title), FromUtf8(track.artist),
                                               FromUtf8(track.album)};
    for (const auto& playlist : read->playlists) {
      SeenPlaylist listed;
      listed.kind = playlist.master     ? QO_PLAYLIST_MASTER
                    : playlist.podcasts ? QO_PLAYLIST_PODCASTS
                    : playlist.smart    ? QO_PLAYLIST_SMART
                                        : QO_PLAYLIST_NORMAL;
      listed.name = FromUtf8(playlist.name);
      for (const std::uint32_t id : playlist.members) {
        const GpodLibraryTrack* track = read->Track(id);
        listed.members.push_back(track != nullptr ? FromUtf8(track->ipodPath)
                                                  : u"no track " + FromUtf8(std::to_string(id)));
      }
      seen.playlists.push_back(std::move(listed));
    }
    return seen;
  }

  bool FirstWritersTakeIt() const {
    const auto database = Database();
    return database.size() > 24 && U32At(database, 20) <= 4;
  }

  std::u16string DevicePath(const std::u16string& location) const {
    std::u16string path = root;
    for (std::size_t i = 1; i < location.size(); ++i) {
      path += location[i] == u':' ? u'\\' : location[i];
    }
    return path;
  }

  template <typename T>
  const T& Pick(const std::vector<T>& from, std::mt19937& random) {
    return from[random() % from.size()];
  }

  // Up to five of the tracks, repeats allowed; their ids and locations.
  void RandomMembers(const Seen& now, std::mt19937& random, std::vector<std::int32_t>* ids,
                     std::vector<std::u16string>* locations) {
    if (now.trackIds.empty()) return;
    const std::size_t count = random() % 6;
    for (std::size_t i = 0; i < count; ++i) {
      auto track = now.trackIds.begin();
      std::advance(track, static_cast<long>(random() % now.trackIds.size()));
      ids->push_back(track->second);
      locations->push_back(track->first);
    }
  }

  // Indexes into library_.playlists of the playlists of these kinds.
  std::vector<std::size_t> PlaylistsOf(std::initializer_list<std::uint32_t> kinds) const {
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < library_.playlists.size(); ++i) {
      if (std::find(kinds.begin(), kinds.end(), library_.playlists[i].seen.kind) != kinds.end()) {
        found.push_back(i);
      }
    }
    return found;
  }

  // Which writer made the database as it is now: only the metadata writer keeps the indexes in
  // order (the first writers append to them and put them in track-list order on a deletion,
  // libgpod orders by its collation); the playlist writers leave them as they found them.
  enum class Writer { Metadata, Other };

  void Run(Step step, std::mt19937& random) {
    const Seen now = Ours();
    const std::u16string& source = sources_[random() % sources_.size()];
    switch (step) {
      case Step::Add: {
        MediaTags tags{};
        tags.structSize = sizeof tags;
        const std::u16string title = u"Song " + FromUtf8(std::to_string(random() % 1000));
        std::copy(title.begin(), title.end(), tags.title);
        const std::u16string artist = kArtists[random() % std::size(kArtists)];
        std::copy(artist.begin(), artist.end(), tags.artist);
        TrackDetails added{};
        added.structSize = sizeof added;
        ASSERT_EQ(KvAddTrack(Q(source), &tags, Q(root), &added, nullptr, nullptr), 0);
        writer_ = Writer::Metadata;
        const std::u16string location = Location(root, Text(added.devicePath));
        library_.tracks[location] = {title, artist, u""};
        library_.ratings[location] = 0;
        break;
      }
      case Step::Delete:
      case Step::BasicDelete: {
        if (now.trackIds.empty()) return;
        auto victim = now.trackIds.begin();
        std::advance(victim, static_cast<long>(random() % now.trackIds.size()));
        const bool basic = step == Step::BasicDelete && FirstWritersTakeIt();
        const std::int32_t result =
            basic ? KvDeleteMusicEx(Q(root), victim->second, Q(DevicePath(victim->first)), nullptr)
                  : KvDeleteTrack(Q(root), victim->second, nullptr);
        ASSERT_EQ(result, 0);
        writer_ = basic ? Writer::Other : Writer::Metadata;
        EXPECT_FALSE(Exists(DevicePath(victim->first)));
        library_.tracks.erase(victim->first);
        library_.ratings.erase(victim->first);
        for (auto& playlist : library_.playlists) std::erase(playlist.seen.members, victim->first);
        break;
      }
      case Step::BasicAdd: {
        TrackEntry entry{};
        const std::int32_t result =
            KvWriteMusicEx(Q(source), Q(u"Basic"), 1000, Q(root), &entry, nullptr, nullptr);
        if (!FirstWritersTakeIt()) {
          EXPECT_EQ(result, QO_WRITE_NOT_WRITTEN);
          return;
        }
        ASSERT_EQ(result, 0);
        writer_ = Writer::Other;
        const std::u16string location = Location(root, Text(entry.devicePath));
        library_.tracks[location] = {u"Basic", u"", u""};
        library_.ratings[location] = 0;
        break;
      }
      case Step::Rewrite: {
        if (!Gpod::Available()) return;
        const auto rewritten = GpodLibraryPeer::Rewrite(Database());
        ASSERT_TRUE(rewritten);
        ASSERT_TRUE(WriteBytes(DatabasePath(root), *rewritten));
        writer_ = Writer::Other;
        break;
      }
      case Step::EditTrack: {
        if (now.trackIds.empty()) return;
        auto edited = now.trackIds.begin();
        std::advance(edited, static_cast<long>(random() % now.trackIds.size()));
        // Some of the title, artist, album and rating; at least one.
        const auto pick = 1 + static_cast<std::uint32_t>(random() % 15);
        const std::uint32_t fields =
            ((pick & 1) != 0 ? QO_FIELD_TITLE : 0) | ((pick & 2) != 0 ? QO_FIELD_ARTIST : 0) |
            ((pick & 4) != 0 ? QO_FIELD_ALBUM : 0) | ((pick & 8) != 0 ? QO_FIELD_RATING : 0);
        MediaTags tags{};
        tags.structSize = sizeof tags;
        // Now and then a text made empty, which loses its string record.
        const auto text = [&](const char16_t* word) -> std::u16string {
          return random() % 5 == 0 ? u"" : word + FromUtf8(std::to_string(random() % 100));
        };
        SeenTrack& modelled = library_.tracks[edited->first];
        const auto store = [&](std::uint32_t bit, std::u16string value, QoChar* field,
                               std::u16string& into) {
          if ((fields & bit) == 0) return;
          std::copy(value.begin(), value.end(), field);
          into = std::move(value);
        };
        store(QO_FIELD_TITLE, text(u"Fixed "), tags.title, modelled.title);
        store(QO_FIELD_ARTIST, text(kArtists[random() % std::size(kArtists)]), tags.artist,
              modelled.artist);
        store(QO_FIELD_ALBUM, text(u"Album "), tags.album, modelled.album);
        const auto rating = static_cast<std::int32_t>(random() % 101);
        TrackDetails updated{};
        updated.structSize = sizeof updated;
        ASSERT_EQ(KvUpdateTrack(Q(root), edited->second, &tags, fields, rating, &updated, nullptr),
                  QO_RESULT_OK);
        if ((fields & QO_FIELD_RATING) != 0) {
          library_.ratings[edited->first] = static_cast<std::uint32_t>(rating / 20 * 20);
        }
        EXPECT_EQ(updated.trackId, edited->second);
        EXPECT_EQ(Text(updated.title), modelled.title);
        writer_ = Writer::Metadata;
        break;
      }
      case Step::CreatePlaylist: {
        ModelPlaylist made;
        made.seen = {QO_PLAYLIST_NORMAL, kPlaylistNames[random() % std::size(kPlaylistNames)], {}};
        std::vector<std::int32_t> ids;
        RandomMembers(now, random, &ids, &made.seen.members);
        ASSERT_EQ(KvCreatePlaylist(Q(root), Q(made.seen.name), ids.data(),
                                   static_cast<std::int32_t>(ids.size()), &made.id, nullptr),
                  QO_RESULT_OK);
        EXPECT_NE(made.id, 0u);
        for (const auto& playlist : library_.playlists) EXPECT_NE(playlist.id, made.id);
        library_.playlists.push_back(std::move(made));
        break;
      }
      case Step::RenamePlaylist: {
        // Any playlist takes a new name, the master's being the device's.
        ModelPlaylist& renamed = library_.playlists[random() % library_.playlists.size()];
        const std::u16string name = kPlaylistNames[random() % std::size(kPlaylistNames)] + u" " +
                                    FromUtf8(std::to_string(random() % 100));
        ASSERT_EQ(KvUpdatePlaylist(Q(root), renamed.id, Q(name), nullptr, -1, nullptr),
                  QO_RESULT_OK);
        renamed.seen.name = name;
        break;
      }
      case Step::RefillPlaylist: {
        const auto normal = PlaylistsOf({QO_PLAYLIST_NORMAL});
        if (normal.empty()) return;
        ModelPlaylist& refilled = library_.playlists[Pick(normal, random)];
        std::vector<std::int32_t> ids;
        std::vector<std::u16string> members;
        RandomMembers(now, random, &ids, &members);
        const bool rename = random() % 3 == 0;
        const std::u16string name = kPlaylistNames[random() % std::size(kPlaylistNames)];
        ASSERT_EQ(KvUpdatePlaylist(Q(root), refilled.id, rename ? Q(name) : nullptr, ids.data(),
                                   static_cast<std::int32_t>(ids.size()), nullptr),
                  QO_RESULT_OK);
        refilled.seen.members = members;
        if (rename) refilled.seen.name = name;
        break;
      }
      case Step::DeletePlaylist: {
        // Mostly normal playlists, so that the smart and podcasts ones stay for a while.
        const auto some = random() % 8 == 0 ? PlaylistsOf({QO_PLAYLIST_SMART, QO_PLAYLIST_PODCASTS})
                                            : PlaylistsOf({QO_PLAYLIST_NORMAL});
        if (some.empty()) return;
        const std::size_t victim = Pick(some, random);
        ASSERT_EQ(KvDeletePlaylist(Q(root), library_.playlists[victim].id, nullptr), QO_RESULT_OK);
        library_.playlists.erase(library_.playlists.begin() + static_cast<long>(victim));
        break;
      }
      case Step::RefusedPlaylistChange: {
        const auto before = Database();
        std::vector<std::int32_t> ids;
        std::vector<std::u16string> unused;
        RandomMembers(now, random, &ids, &unused);
        if (ids.empty()) ids.push_back(1);
        std::int32_t largest = 0;
        for (const auto& [location, id] : now.trackIds) largest = std::max(largest, id);
        std::vector<std::int32_t> withStranger = ids;
        withStranger.insert(withStranger.begin() + static_cast<long>(random() % ids.size()),
                            largest + 1);
        const auto fixed =
            PlaylistsOf({QO_PLAYLIST_MASTER, QO_PLAYLIST_SMART, QO_PLAYLIST_PODCASTS});
        const std::uint64_t fixedId = library_.playlists[Pick(fixed, random)].id;
        const auto normal = PlaylistsOf({QO_PLAYLIST_NORMAL});
        const std::uint64_t normalId =
            normal.empty() ? fixedId : library_.playlists[Pick(normal, random)].id;
        std::uint64_t newId = 0x5A5A;
        const auto count = static_cast<std::int32_t>(ids.size());
        const auto strangerCount = static_cast<std::int32_t>(withStranger.size());
        switch (random() % 5) {
          case 0:
            EXPECT_EQ(KvUpdatePlaylist(Q(root), fixedId, nullptr, ids.data(), count, nullptr),
                      QO_RESULT_PLAYLIST_FIXED);
            break;
          case 1:
            EXPECT_EQ(KvDeletePlaylist(Q(root), library_.playlists[0].id, nullptr),
                      QO_RESULT_PLAYLIST_FIXED);
            break;
          case 2:
            EXPECT_EQ(KvCreatePlaylist(Q(root), Q(u"Stranger"), withStranger.data(), strangerCount,
                                       &newId, nullptr),
                      QO_RESULT_NO_SUCH_TRACK);
            break;
          case 3:
            EXPECT_EQ(KvUpdatePlaylist(Q(root), normalId, Q(u"Stranger"), withStranger.data(),
                                       strangerCount, nullptr),
                      normalId == fixedId ? QO_RESULT_PLAYLIST_FIXED : QO_RESULT_NO_SUCH_TRACK);
            break;
          default: {
            std::uint64_t unknown = 1;
            for (const auto& playlist : library_.playlists) unknown += playlist.id;
            EXPECT_EQ(KvDeletePlaylist(Q(root), unknown, nullptr), QO_RESULT_NO_SUCH_TRACK);
            break;
          }
        }
        EXPECT_EQ(newId, 0x5A5Au);
        EXPECT_TRUE(Database() == before) << "a refused playlist change changed the database";
        break;
      }
    }
  }

  // The next step: the library held at a few tens of tracks and about a dozen playlists, and in
  // the last quarter of every 200 steps drained, so that a long run keeps passing through small
  // and empty libraries.
  Step Choose(int number, std::mt19937& random) const {
    unsigned total = 0;
    for (const auto& [step, weight] : kWeights) total += weight;
    unsigned roll = static_cast<unsigned>(random() % total);
    Step step = kWeights[0].first;
    for (const auto& [candidate, weight] : kWeights) {
      if (roll < weight) {
        step = candidate;
        break;
      }
      roll -= weight;
    }
    const bool draining = number % 200 >= 150;
    const bool adding = step == Step::Add || step == Step::BasicAdd;
    if (adding && (draining || library_.tracks.size() >= 30)) return Step::Delete;
    if (step == Step::CreatePlaylist && (draining || library_.playlists.size() >= 12)) {
      return Step::DeletePlaylist;
    }
    return step;
  }

  void ExpectAsModelled() {
    const auto database = Database();
    const LibraryCheck check = CheckLibrary(database);
    for (const std::string& problem : check.problems) {
      const bool index = problem.find("sort index") != std::string::npos ||
                         problem.find("jump table") != std::string::npos;
      if (index && writer_ != Writer::Metadata) continue;
      ADD_FAILURE() << problem;
    }

    const Seen ours = Ours();
    EXPECT_EQ(ours.tracks, library_.tracks);
    EXPECT_EQ(ours.ratings, library_.ratings);
    ASSERT_EQ(ours.playlists.size(), library_.playlists.size());
    for (std::size_t i = 0; i < ours.playlists.size(); ++i) {
      const SeenPlaylist& seen = ours.playlists[i];
      const ModelPlaylist& modelled = library_.playlists[i];
      SCOPED_TRACE("playlist " + std::to_string(i) + " " +
                   ToUtf8(modelled.seen.name.substr(0, 40)));
      EXPECT_EQ(ours.playlistIds[i], modelled.id);
      EXPECT_EQ(seen.kind, modelled.seen.kind);
      EXPECT_EQ(seen.name, modelled.seen.name);
      if (seen.kind == QO_PLAYLIST_NORMAL) {
        EXPECT_EQ(seen.members, modelled.seen.members);
      }
      if (seen.kind == QO_PLAYLIST_MASTER) {
        const std::set<std::u16string> members(seen.members.begin(), seen.members.end());
        EXPECT_EQ(members.size(), seen.members.size()) << "a track twice in the master";
        EXPECT_EQ(members.size(), library_.tracks.size());
        for (const auto& member : members)
          EXPECT_EQ(library_.tracks.count(member), 1u) << ToUtf8(member);
      }
    }

    if (!Gpod::Available()) return;
    const auto theirs = Libgpods(database);
    ASSERT_TRUE(theirs) << "libgpod refused the database";
    EXPECT_EQ(theirs->tracks, ours.tracks);
    // The master's order is not one the two readers share: libgpod orders members by the
    // position each item's data record states, and the first writers state 1 for every item
    // they add. The device shows the master through its sort indexes: compared as a set.
    const auto comparable = [](std::vector<SeenPlaylist> playlists) {
      for (auto& playlist : playlists) {
        if (playlist.kind == QO_PLAYLIST_MASTER) {
          std::sort(playlist.members.begin(), playlist.members.end());
        }
      }
      return playlists;
    };
    EXPECT_EQ(comparable(theirs->playlists), comparable(ours.playlists));
  }

  std::u16string media_ = env.Mount('H', platform::DriveType::Fixed);
  std::vector<std::u16string> sources_;
  Library library_;
  Writer writer_ = Writer::Other;
};

TEST_P(ExtendedRoundTrip, EveryStepLeavesTheModelledLibraryBothReadersSee) {
  const int steps = RoundTripSteps(kSuiteSteps);
  for (const unsigned seed : {1u, 2u}) {
    std::mt19937 random(seed);
    for (int i = 1; i <= steps; ++i) {
      const Step step = Choose(i, random);
      SCOPED_TRACE("seed " + std::to_string(seed) + " step " + std::to_string(i) + " (" +
                   std::to_string(static_cast<int>(step)) + ")");
      ASSERT_NO_FATAL_FAILURE(Run(step, random));
      ASSERT_NO_FATAL_FAILURE(ExpectAsModelled());
      if (HasFailure()) return;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, ExtendedRoundTrip, ::testing::Values(false, true),
                         [](const auto& layout) {
                           return layout.param ? "Libgpod" : "Builder3Sets";
                         });

}  // namespace
}  // namespace halyard::test
