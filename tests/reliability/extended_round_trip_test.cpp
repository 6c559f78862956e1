// Random steps on one device, mixing the metadata writer (KvAddTrack, KvDeleteTrack), the first
// writers (KvWriteMusicEx, KvDeleteMusicEx, on the layouts they rewrite) and libgpod parsing and
// writing the whole database again. After every step the device holds what a model of the steps
// says: the database reads, the independent library check finds it consistent (and its sort
// indexes in order after a metadata step), the tracks are the model's by their locations, and
// (where it is built) libgpod reads the same tracks, every master playlist holding all of them,
// every other plain playlist the model's members.
//
// libgpod numbers the tracks afresh when it writes, so the model knows them by location.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>

#include "Qo_Halyard.h"
#include "itdb/database_model.h"
#include "itdb/device_fixture.h"
#include "reliability/qo_text.h"
#include "support/gpod_peer.h"
#include "support/library_check.h"
#include "support/test_data.h"
#include "text/utf8.h"

namespace halyard::test {
namespace {

constexpr int kSteps = 40;
constexpr int kGpodEvery = 4;

const char* const kSources[] = {"cbr64-mono.mp3", "aac-stereo.m4a", "vbr-joint-id3v2.mp3"};
const char16_t* const kArtists[] = {u"Abba", u"queen", u"Queen", u"Zed"};

struct Library {
  std::map<std::u16string, std::u16string> tracks;            // location -> title
  std::map<std::string, std::set<std::u16string>> playlists;  // plain playlists' members
};

enum class Step { Add, Delete, BasicAdd, BasicDelete, Rewrite };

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
      shape.playlists = {{u"Mix", {1, 3}}};
      Install(BuildDatabase(shape));
    }
    for (const auto& [location, title] : Tracks()) {
      PutMedia(location, 100);
      library_.tracks[location] = title;
    }
    if (Gpod::Available()) {
      const auto read = GpodLibraryPeer::Read(Database());
      ASSERT_TRUE(read);
      for (const auto& playlist : read->playlists) {
        if (playlist.master || playlist.smart) continue;
        auto& members = library_.playlists[playlist.name];
        for (const std::uint32_t id : playlist.members) {
          members.insert(FromUtf8(read->Track(id)->ipodPath));
        }
      }
    }
  }

  // Location -> title of the database's tracks, and their ids, as the model reads them.
  std::map<std::u16string, std::u16string> Tracks(
      std::map<std::u16string, std::int32_t>* ids = nullptr) const {
    std::map<std::u16string, std::u16string> tracks;
    const auto database = itdb::model::ParseDatabase(Database());
    EXPECT_TRUE(database.has_value());
    if (!database) return tracks;
    for (const auto& track : itdb::model::TrackList(*database)->children) {
      const std::u16string location = itdb::model::ChildText(track, 2);
      tracks[location] = itdb::model::ChildText(track, 1);
      if (ids != nullptr) (*ids)[location] = static_cast<std::int32_t>(*track.U32(16));
    }
    return tracks;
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

  // Which writer made the database as it is now: only the metadata writer keeps the indexes in
  // order (the first writers append to them and put them in track-list order on a deletion,
  // libgpod orders by its collation).
  enum class Writer { Metadata, Other };

  void Run(Step step, std::mt19937& random) {
    std::map<std::u16string, std::int32_t> ids;
    Tracks(&ids);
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
        const std::u16string path(reinterpret_cast<const char16_t*>(added.devicePath));
        std::u16string location = u":" + path.substr(root.size());
        for (char16_t& unit : location) unit = unit == u'\\' ? u':' : unit;
        library_.tracks[location] = title;
        break;
      }
      case Step::Delete:
      case Step::BasicDelete: {
        if (ids.empty()) return;
        auto victim = ids.begin();
        std::advance(victim, static_cast<long>(random() % ids.size()));
        const bool basic = step == Step::BasicDelete && FirstWritersTakeIt();
        const std::int32_t result =
            basic ? KvDeleteMusicEx(Q(root), victim->second, Q(DevicePath(victim->first)), nullptr)
                  : KvDeleteTrack(Q(root), victim->second, nullptr);
        ASSERT_EQ(result, 0);
        writer_ = basic ? Writer::Other : Writer::Metadata;
        EXPECT_FALSE(Exists(DevicePath(victim->first)));
        library_.tracks.erase(victim->first);
        for (auto& [name, members] : library_.playlists) members.erase(victim->first);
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
        const std::u16string path(reinterpret_cast<const char16_t*>(entry.devicePath));
        std::u16string location = u":" + path.substr(root.size());
        for (char16_t& unit : location) unit = unit == u'\\' ? u':' : unit;
        library_.tracks[location] = u"Basic";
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
    }
  }

  void ExpectAsModelled(Step step, int number) {
    const auto database = Database();
    const LibraryCheck check = CheckLibrary(database);
    for (const std::string& problem : check.problems) {
      const bool index = problem.find("sort index") != std::string::npos ||
                         problem.find("jump table") != std::string::npos;
      if (index && writer_ != Writer::Metadata) continue;
      ADD_FAILURE() << problem;
    }
    EXPECT_EQ(Tracks(), library_.tracks);
    if (!Gpod::Available() || (number % kGpodEvery != 0 && step != Step::Rewrite)) return;
    const auto read = GpodLibraryPeer::Read(database);
    ASSERT_TRUE(read);
    std::map<std::u16string, std::u16string> tracks;
    for (const auto& track : read->tracks) tracks[FromUtf8(track.ipodPath)] = FromUtf8(track.title);
    EXPECT_EQ(tracks, library_.tracks);
    for (const auto& playlist : read->playlists) {
      if (playlist.smart) continue;
      std::set<std::u16string> members;
      for (const std::uint32_t id : playlist.members) {
        members.insert(FromUtf8(read->Track(id)->ipodPath));
      }
      if (playlist.master) {
        EXPECT_EQ(members.size(), playlist.members.size()) << "a track twice in the master";
        EXPECT_EQ(members.size(), library_.tracks.size()) << playlist.name;
      } else if (library_.playlists.count(playlist.name) != 0) {
        EXPECT_EQ(members, library_.playlists[playlist.name]) << playlist.name;
      }
    }
  }

  std::u16string media_ = env.Mount('H', platform::DriveType::Fixed);
  std::vector<std::u16string> sources_;
  Library library_;
  Writer writer_ = Writer::Other;
};

TEST_P(ExtendedRoundTrip, EveryStepLeavesTheModelledLibrary) {
  for (const unsigned seed : {1u, 2u}) {
    std::mt19937 random(seed);
    for (int i = 1; i <= kSteps; ++i) {
      const auto step = static_cast<Step>(random() % 5);
      SCOPED_TRACE("seed " + std::to_string(seed) + " step " + std::to_string(i) + " (" +
                   std::to_string(static_cast<int>(step)) + ")");
      ASSERT_NO_FATAL_FAILURE(Run(step, random));
      ASSERT_NO_FATAL_FAILURE(ExpectAsModelled(step, i));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, ExtendedRoundTrip, ::testing::Values(false, true),
                         [](const auto& layout) {
                           return layout.param ? "Libgpod" : "Builder3Sets";
                         });

}  // namespace
}  // namespace halyard::test
