// Random adds and deletes through the exports, and playlists made, renamed, refilled and deleted,
// from databases of 2, 3 and 4 data sets with other playlists. After every step the device must
// hold what a model of the operations says: the listing, the independent checker's walk of the file
// and (every few steps, where it is built) libgpod's parse all agree with the model's tracks,
// master playlist and other playlists, every length and count in the file is consistent, and
// iTunesDB.bak is the database before the step.
//
// Each sequence is fixed by its seed: a failure names the seed and the step, and rerunning the
// same test repeats it exactly. HALYARD_ROUND_TRIP_STEPS makes a long run of each.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "Qo_Halyard.h"
#include "itdb/device_fixture.h"
#include "reliability/qo_text.h"
#include "reliability/round_trip_steps.h"
#include "support/db_builder.h"
#include "support/db_checker.h"
#include "support/gpod_peer.h"

namespace halyard::test {
namespace {

const int kStepsPerSequence = RoundTripSteps(250);
constexpr int kGpodEvery = 12;  // a libgpod parse starts a process: not after every step

struct Source {
  std::u16string name;             // on the source drive
  std::u16string listedExtension;  // what the listing shows for its file type
  std::size_t size;
};

// Sources of every file type the device knows, and one it does not.
const Source kSources[] = {
    {u"song.mp3", u".mp3", 3000}, {u"tune.m4a", u".m4a", 2200}, {u"clip.mp4", u".mp4", 2600},
    {u"film.m4v", u".m4v", 1900}, {u"sound.wav", u"", 1100},
};

const std::u16string kTitleWords[] = {
    u"Song", u"Café", u"日本語の歌", u"\U0001F3B5 Note", u"x", u"A title with some words in it",
};

struct ModelTrack {
  std::int32_t id = 0;
  std::u16string title;
  std::u16string listedName;  // title and the extension of its file type
  std::u16string devicePath;
  std::size_t size = 0;
};

struct ModelPlaylist {
  std::u16string name;
  std::vector<std::int32_t> items;
  std::uint64_t id = 0;  // as KvListPlaylists gives it
};

// What the device should hold.
struct Model {
  std::vector<ModelTrack> tracks;  // in database order
  std::vector<std::int32_t> master;
  std::vector<ModelPlaylist> playlists;  // after the master

  std::vector<std::int32_t> Ids() const {
    std::vector<std::int32_t> ids;
    for (const auto& track : tracks) ids.push_back(track.id);
    return ids;
  }
  bool Has(std::int32_t id) const {
    return std::any_of(tracks.begin(), tracks.end(), [&](const auto& t) { return t.id == id; });
  }
  std::int32_t LargestId() const {
    std::int32_t largest = 0;
    for (const auto& track : tracks) largest = std::max(largest, track.id);
    return largest;
  }
  // The last track's id + 1, or the largest + 1 when that is taken; 1 for an empty list.
  std::int32_t NextId() const {
    if (tracks.empty()) return 1;
    const std::int32_t next = tracks.back().id + 1;
    return Has(next) ? LargestId() + 1 : next;
  }
  void Add(ModelTrack track) {
    master.push_back(track.id);
    tracks.push_back(std::move(track));
  }
  // The track and every playlist item that names it.
  void Remove(std::int32_t id) {
    std::erase_if(tracks, [&](const auto& t) { return t.id == id; });
    std::erase(master, id);
    for (auto& playlist : playlists) std::erase(playlist.items, id);
  }
};

class RoundTrip : public DeviceTest,
                  public ::testing::WithParamInterface<std::tuple<int, unsigned>> {
 protected:
  void SetUp() override {
    const auto [dataSetCount, seed] = GetParam();
    rng_.seed(seed * 7919u + static_cast<unsigned>(dataSetCount));
    for (const Source& source : kSources) {
      ASSERT_TRUE(WriteBytes(Join(sourceRoot_, source.name),
                             std::vector<std::byte>(source.size, std::byte{0x33})));
    }
    Install(BuildDatabase(InitialDatabase(dataSetCount)));
    previous_ = Database();
    std::vector<PlaylistDetails> listed(1 + model_.playlists.size());
    listed[0].structSize = sizeof(PlaylistDetails);
    ASSERT_EQ(KvListPlaylists(Q(root), listed.data(), static_cast<std::int32_t>(listed.size())),
              static_cast<std::int32_t>(listed.size()));
    for (std::size_t p = 0; p < model_.playlists.size(); ++p) {
      model_.playlists[p].id = listed[p + 1].playlistId;
    }
  }

  std::uint32_t Pick(std::uint32_t count) { return static_cast<std::uint32_t>(rng_() % count); }

  // Ids distinct but in no order, so that the last track's id is not always the largest;
  // other playlists of some tracks, one with a track twice, one empty.
  DatabaseShape InitialDatabase(int dataSetCount) {
    DatabaseShape shape;
    shape.dataSetCount = dataSetCount;
    const int trackCount = 4 + static_cast<int>(Pick(5));
    while (static_cast<int>(shape.tracks.size()) < trackCount) {
      const auto id = static_cast<std::int32_t>(1 + Pick(400));
      if (std::any_of(shape.tracks.begin(), shape.tracks.end(),
                      [&](auto& t) { return t.id == id; })) {
        continue;
      }
      shape.tracks.push_back(SimpleTrack(id, u"Track " + Utf16(std::to_string(id))));
    }
    shape.masterIndexes = dataSetCount == 2   ? std::vector{MasterIndex::Sort}
                          : dataSetCount == 3 ? std::vector{MasterIndex::Sort, MasterIndex::Sort}
                                              : std::vector{MasterIndex::Sort, MasterIndex::Jump};
    PlaylistShape some{u"Some", {}};
    PlaylistShape twice{u"Twice", {}};
    for (const auto& track : shape.tracks) {
      if (Pick(2) == 0) some.items.push_back(track.id);
      if (Pick(3) == 0) twice.items.push_back(track.id);
    }
    twice.items.push_back(shape.tracks[0].id);
    twice.items.push_back(shape.tracks[0].id);
    shape.playlists = {some, {u"Empty", {}}, twice};
    shape.albumItems = dataSetCount >= 4 ? 2 : 0;

    for (const auto& track : shape.tracks) {
      ModelTrack modelled{track.id, *track.title, *track.title + u".mp3", u"", 0};
      modelled.size = 100 + static_cast<std::size_t>(track.id);
      modelled.devicePath = PutMedia(*track.location, modelled.size);
      model_.tracks.push_back(modelled);
      model_.master.push_back(track.id);
    }
    for (const auto& playlist : shape.playlists) {
      model_.playlists.push_back({playlist.name, playlist.items, 0});
    }
    return shape;
  }

  std::u16string RandomTitle() {
    std::u16string title = kTitleWords[Pick(std::size(kTitleWords))];
    if (Pick(2) == 0) title += u" " + kTitleWords[Pick(std::size(kTitleWords))];
    return title + u" " + Utf16(std::to_string(Pick(1000)));
  }

  void Add() {
    const Source& source = kSources[Pick(std::size(kSources))];
    const std::u16string sourcePath = Join(sourceRoot_, source.name);
    const std::u16string title = RandomTitle();
    const auto durationMs = static_cast<std::int32_t>(Pick(600000));
    const std::int32_t expectedId = model_.NextId();
    SCOPED_TRACE("add " + std::to_string(expectedId));
    TrackEntry entry{};
    DeviceSpace space{};
    ASSERT_EQ(KvWriteMusicEx(Q(sourcePath), Q(title), durationMs, Q(root), &entry, nullptr, &space),
              QO_WRITE_OK);
    const std::u16string extension = source.name.substr(source.name.rfind(u'.'));
    EXPECT_EQ(entry.trackId, expectedId);
    EXPECT_EQ(Text(entry.fileName), title + extension);
    EXPECT_EQ(entry.fileSize, static_cast<std::int32_t>(source.size));
    const std::u16string devicePath = Text(entry.devicePath);
    const std::u16string folder = root + u"iPod_Control\\Music\\F23\\";
    EXPECT_EQ(devicePath.substr(0, folder.size()), folder);
    EXPECT_TRUE(devicePath.ends_with(extension));
    EXPECT_EQ(ReadBytes(devicePath).value_or(Empty()).size(), source.size);
    model_.Add({expectedId, title, title + source.listedExtension, devicePath, source.size});
  }

  void Delete() {
    const ModelTrack track = model_.tracks[Pick(static_cast<std::uint32_t>(model_.tracks.size()))];
    SCOPED_TRACE("delete " + std::to_string(track.id));
    DeviceSpace space{};
    ASSERT_EQ(KvDeleteMusicEx(Q(root), track.id, Q(track.devicePath), &space), QO_DELETE_OK);
    EXPECT_FALSE(Exists(track.devicePath));
    model_.Remove(track.id);
  }

  // An id that no track has: the database is rewritten unchanged and the file still deleted.
  void DeleteUnknown() {
    const std::int32_t id = model_.LargestId() + 1000;
    SCOPED_TRACE("delete unknown " + std::to_string(id));
    const std::u16string stray = PutMedia(u":iPod_Control:Music:F23:STRAY.mp3", 10);
    ASSERT_EQ(KvDeleteMusicEx(Q(root), id, Q(stray), nullptr), QO_DELETE_OK);
    EXPECT_FALSE(Exists(stray));
  }

  // Up to four of the tracks, repeats allowed.
  std::vector<std::int32_t> SomeTracks() {
    std::vector<std::int32_t> ids;
    if (model_.tracks.empty()) return ids;
    for (std::uint32_t i = Pick(5); i > 0; --i) {
      ids.push_back(model_.tracks[Pick(static_cast<std::uint32_t>(model_.tracks.size()))].id);
    }
    return ids;
  }

  // A playlist made, renamed, refilled or deleted: it changes only what it names, the master and
  // the track list keep every byte's meaning.
  void ChangePlaylists() {
    const auto count = static_cast<std::uint32_t>(model_.playlists.size());
    const std::uint32_t roll = Pick(4);
    if (roll == 0 || count == 0) {
      ModelPlaylist made{u"List " + Utf16(std::to_string(++madePlaylists_)), SomeTracks(), 0};
      SCOPED_TRACE("create playlist");
      DeviceSpace space{};
      ASSERT_EQ(KvCreatePlaylist(Q(root), Q(made.name), made.items.data(),
                                 static_cast<std::int32_t>(made.items.size()), &made.id, &space),
                QO_RESULT_OK);
      model_.playlists.push_back(std::move(made));
      return;
    }
    const std::uint32_t which = Pick(count);
    ModelPlaylist& playlist = model_.playlists[which];
    if (roll == 1) {
      SCOPED_TRACE("rename playlist");
      // Unique, as the libgpod check finds playlists by name.
      const std::u16string name = RandomTitle() + u" #" + Utf16(std::to_string(++madePlaylists_));
      ASSERT_EQ(KvUpdatePlaylist(Q(root), playlist.id, Q(name), nullptr, -1, nullptr),
                QO_RESULT_OK);
      playlist.name = name;
    } else if (roll == 2) {
      SCOPED_TRACE("refill playlist");
      const std::vector<std::int32_t> items = SomeTracks();
      ASSERT_EQ(KvUpdatePlaylist(Q(root), playlist.id, nullptr, items.data(),
                                 static_cast<std::int32_t>(items.size()), nullptr),
                QO_RESULT_OK);
      playlist.items = items;
    } else {
      SCOPED_TRACE("delete playlist");
      ASSERT_EQ(KvDeletePlaylist(Q(root), playlist.id, nullptr), QO_RESULT_OK);
      model_.playlists.erase(model_.playlists.begin() + which);
    }
  }

  // Mostly a device of a few to twenty tracks; for a stretch in the middle, deletions empty it
  // and it goes back and forth between no track and one. One step in five changes a playlist.
  void Step(int step) {
    const std::size_t count = model_.tracks.size();
    const bool draining = step > kStepsPerSequence / 3 && step <= kStepsPerSequence / 2;
    const std::uint32_t addPercent = draining ? 10 : count < 3 ? 85 : count > 20 ? 30 : 55;
    if (Pick(5) == 0) {
      ChangePlaylists();
      return;
    }
    const std::uint32_t roll = Pick(100);
    if (roll < 3) {
      DeleteUnknown();
    } else if (count == 0 || roll < 3 + addPercent) {
      Add();
    } else {
      Delete();
    }
  }

  void Verify(bool afterStep, bool withGpod) {
    const std::vector<std::byte> database = Database();
    if (afterStep) {
      EXPECT_EQ(Backup(), previous_) << "iTunesDB.bak is not the database before the step";
    }
    previous_ = database;

    const DatabaseCheck check = CheckDatabase(database);
    ASSERT_TRUE(check.Consistent()) << check.Report();
    ASSERT_EQ(check.TrackIds(), model_.Ids());
    for (std::size_t i = 0; i < model_.tracks.size(); ++i) {
      EXPECT_EQ(check.tracks[i].title, model_.tracks[i].title) << i;
    }
    ASSERT_EQ(check.playlists.size(), 1 + model_.playlists.size());
    EXPECT_EQ(check.playlists[0].items, model_.master);
    for (std::size_t p = 0; p < model_.playlists.size(); ++p) {
      EXPECT_EQ(check.playlists[p + 1].name, model_.playlists[p].name);
      EXPECT_EQ(check.playlists[p + 1].items, model_.playlists[p].items) << p;
    }

    std::vector<PlaylistDetails> listed(1 + model_.playlists.size() + 1);
    listed[0].structSize = sizeof(PlaylistDetails);
    ASSERT_EQ(KvListPlaylists(Q(root), listed.data(), static_cast<std::int32_t>(listed.size())),
              static_cast<std::int32_t>(listed.size() - 1));
    for (std::size_t p = 0; p < model_.playlists.size(); ++p) {
      EXPECT_EQ(listed[p + 1].playlistId, model_.playlists[p].id) << p;
      EXPECT_EQ(Text(listed[p + 1].name), model_.playlists[p].name) << p;
    }

    const auto count = static_cast<std::int32_t>(model_.tracks.size());
    ASSERT_EQ(KvGetMusicInfoEx(Q(root), nullptr, -1, nullptr), count);
    std::vector<TrackEntry> entries(model_.tracks.size() + 1);
    ASSERT_EQ(KvGetMusicInfoEx(Q(root), entries.data(), count + 1, nullptr), count);
    for (std::size_t i = 0; i < model_.tracks.size(); ++i) {
      const ModelTrack& track = model_.tracks[i];
      EXPECT_EQ(entries[i].trackId, track.id);
      EXPECT_EQ(Text(entries[i].fileName), track.listedName);
      EXPECT_EQ(Text(entries[i].devicePath), track.devicePath);
      EXPECT_EQ(entries[i].fileSize, static_cast<std::int32_t>(track.size));
    }

    if (withGpod && Gpod::Available()) VerifyWithGpod(database);
  }

  void VerifyWithGpod(const std::vector<std::byte>& database) {
    std::string error;
    const auto parsed = Gpod::Parse(database, &error);
    ASSERT_TRUE(parsed) << error;
    ASSERT_EQ(parsed->tracks.size(), model_.tracks.size());
    for (std::size_t i = 0; i < model_.tracks.size(); ++i) {
      EXPECT_EQ(parsed->tracks[i].id, static_cast<std::uint32_t>(model_.tracks[i].id));
      EXPECT_EQ(Utf16(parsed->tracks[i].title), model_.tracks[i].title);
    }
    const auto members = [](const std::vector<std::int32_t>& ids) {
      return std::multiset<std::uint32_t>(ids.begin(), ids.end());
    };
    ASSERT_NE(parsed->Master(), nullptr);
    EXPECT_EQ(parsed->Master()->MemberSet(), members(model_.master));
    for (const ModelPlaylist& playlist : model_.playlists) {
      const auto found =
          std::find_if(parsed->playlists.begin(), parsed->playlists.end(),
                       [&](const GpodPlaylist& p) { return Utf16(p.name) == playlist.name; });
      ASSERT_NE(found, parsed->playlists.end());
      EXPECT_EQ(found->MemberSet(), members(playlist.items));
    }
  }

  std::u16string sourceRoot_ = env.Mount('H', platform::DriveType::Fixed);
  std::mt19937 rng_;
  Model model_;
  std::vector<std::byte> previous_;
  int madePlaylists_ = 0;
};

TEST_P(RoundTrip, EveryStepLeavesTheDatabaseTheModelDescribes) {
  ASSERT_NO_FATAL_FAILURE(Verify(false, true));
  for (int step = 1; step <= kStepsPerSequence; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    ASSERT_NO_FATAL_FAILURE(Step(step));
    ASSERT_NO_FATAL_FAILURE(Verify(true, step % kGpodEvery == 0 || step == kStepsPerSequence));
  }
}

INSTANTIATE_TEST_SUITE_P(DataSets, RoundTrip,
                         ::testing::Combine(::testing::Values(2, 3, 4),
                                            ::testing::Values(1u, 2u, 3u)),
                         [](const auto& param) {
                           return std::to_string(std::get<0>(param.param)) + "Sets_Seed" +
                                  std::to_string(std::get<1>(param.param));
                         });

}  // namespace
}  // namespace halyard::test
