// Every writer on a shuffle writes the iTunesSD of the database it writes, in the form the
// device reads; the shuffle's plays in iTunesStats are merged into that database and the file,
// with iTunesShuffle, deleted after; a device that is no shuffle gets no iTunesSD.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Qo_Halyard.h"
#include "itdb/database_model.h"
#include "itdb/device_fixture.h"
#include "itdb/layout.h"
#include "reliability/qo_text.h"
#include "shuffle/itunes_sd.h"
#include "shuffle/itunes_stats.h"
#include "shuffle/shuffle_content.h"
#include "support/db_builder.h"
#include "support/device_record_files.h"
#include "support/gpod_peer.h"
#include "support/test_data.h"
#include "text/utf8.h"

namespace halyard::test {
namespace {

using shuffle::SdFormat;

constexpr std::int32_t kFirstId = 10;

// A writer as a host calls it on the device at `root`, with the id of the playlist "Mix".
struct Writer {
  const char* name;
  std::function<std::int32_t(const std::u16string& root, const std::u16string& source,
                             std::uint64_t mix)>
      call;
};

const std::vector<Writer>& Writers() {
  static const std::vector<Writer> writers = {
      {"KvWriteMusicEx",
       [](const auto& root, const auto& source, std::uint64_t) {
         TrackEntry entry{};
         return KvWriteMusicEx(Q(source), Q(u"Song"), 1000, Q(root), &entry, nullptr, nullptr);
       }},
      {"KvDeleteMusicEx",
       [](const auto& root, const auto&, std::uint64_t) {
         return KvDeleteMusicEx(Q(root), kFirstId + 1, nullptr, nullptr);
       }},
      {"KvAddTrack",
       [](const auto& root, const auto& source, std::uint64_t) {
         return KvAddTrack(Q(source), nullptr, Q(root), nullptr, nullptr, nullptr);
       }},
      {"KvDeleteTrack", [](const auto& root, const auto&,
                           std::uint64_t) { return KvDeleteTrack(Q(root), kFirstId, nullptr); }},
      {"KvCreatePlaylist",
       [](const auto& root, const auto&, std::uint64_t) {
         const std::int32_t ids[] = {kFirstId + 2, kFirstId};
         std::uint64_t id = 0;
         return KvCreatePlaylist(Q(root), Q(u"New"), ids, 2, &id, nullptr);
       }},
      {"KvUpdatePlaylist",
       [](const auto& root, const auto&, std::uint64_t mix) {
         const std::int32_t ids[] = {kFirstId + 1};
         return KvUpdatePlaylist(Q(root), mix, Q(u"Renamed"), ids, 1, nullptr);
       }},
      {"KvDeletePlaylist",
       [](const auto& root, const auto&, std::uint64_t mix) {
         return KvDeletePlaylist(Q(root), mix, nullptr);
       }},
      {"KvUpdateTrack",
       [](const auto& root, const auto&, std::uint64_t) {
         return KvUpdateTrack(Q(root), kFirstId + 1, nullptr, QO_FIELD_RATING, 60, nullptr,
                              nullptr);
       }},
  };
  return writers;
}

// How the device says it is a shuffle, and the form it reads (none: it is no shuffle).
struct Kind {
  const char* what;
  const char* sysInfo;              // null: none
  const char* extendedFile;         // a real SysInfoExtended under realworld/sysinfo; null: none
  std::optional<SdFormat> present;  // an iTunesSD of this form already on the device
  std::optional<SdFormat> format;
};

const Kind kKinds[] = {
    {"shuffle 1st generation by SysInfo", "ModelNumStr: M9724\n", nullptr, std::nullopt,
     SdFormat::First},
    {"shuffle 2nd generation by SysInfo", "ModelNumStr: xA546\n", nullptr, SdFormat::First,
     SdFormat::First},
    {"shuffle 3rd generation by SysInfo", "ModelNumStr: xC306\n", nullptr, std::nullopt,
     SdFormat::Second},
    {"shuffle 4th generation by SysInfo, over a file of the other form", "ModelNumStr: xC584\n",
     nullptr, SdFormat::First, SdFormat::Second},
    {"shuffle 1st generation, real SysInfoExtended", nullptr,
     "iPod_shuffle_1st_generation-SysInfoExtended.plist", std::nullopt, SdFormat::First},
    {"shuffle 2nd generation, real SysInfoExtended", nullptr,
     "iPod_shuffle_2nd_generation-SysInfoExtended.plist", std::nullopt, SdFormat::First},
    {"shuffle 3rd generation, real SysInfoExtended", nullptr,
     "iPod_shuffle_3rd_generation-SysInfoExtended.plist", SdFormat::Second, SdFormat::Second},
    {"shuffle 4th generation, real SysInfoExtended", nullptr,
     "iPod_shuffle_4th_generation-SysInfoExtended.plist", std::nullopt, SdFormat::Second},
    {"no SysInfo, an iTunesSD of the first form", nullptr, nullptr, SdFormat::First,
     SdFormat::First},
    {"no SysInfo, an iTunesSD of the second form", nullptr, nullptr, SdFormat::Second,
     SdFormat::Second},
    {"no SysInfo, no iTunesSD", nullptr, nullptr, std::nullopt, std::nullopt},
    {"a 5th generation iPod with a stray iTunesSD", "ModelNumStr: xA446\n", nullptr,
     SdFormat::Second, std::nullopt},
};

class ShuffleWrite : public DeviceTest {
 protected:
  void SetUp() override {
    DatabaseShape shape;
    shape.dataSetCount = 3;
    shape.tracks = SimpleTracks(3, kFirstId);
    shape.tracks[2].location = u":iPod_Control:Music:F01:SONG.m4a";
    shape.tracks[2].fileType = kFileTypeM4a;
    shape.playlists = {{u"Mix", {kFirstId + 2, kFirstId}}};
    BuiltDatabase built = BuildDatabase(shape);
    // Every track with its own database id, as the desktop software gives them.
    for (std::size_t i = 0; i < built.at.tracks.size(); ++i) {
      SetU32(built.bytes, built.at.tracks[i] + 0x70, 0x5EED0000u + static_cast<std::uint32_t>(i));
      SetU32(built.bytes, built.at.tracks[i] + 0x74, 0xD1u);
    }
    before_ = built.bytes;
    Install(before_);
    for (const auto& track : shape.tracks) PutMedia(*track.location, 700);
    source_ = Join(sourceRoot_, u"song.mp3");
    ASSERT_TRUE(WriteBytes(source_, DataFile("cbr64-mono.mp3")));
  }

  std::u16string Itunes(std::u16string_view name) const {
    return Join(root, std::u16string(u"iPod_Control\\iTunes\\") + std::u16string(name));
  }

  // Puts the device's description of itself and its iTunesSD as `kind` says; false when a real
  // file it needs is absent.
  bool Describe(const Kind& kind) {
    MakeFolder(Join(root, u"iPod_Control\\Device"));
    const std::u16string device = Join(root, u"iPod_Control\\Device\\");
    RemoveFile(Join(device, u"SysInfo"));
    RemoveFile(Join(device, u"SysInfoExtended"));
    if (kind.sysInfo != nullptr) {
      EXPECT_TRUE(WriteText(Join(device, u"SysInfo"), kind.sysInfo));
    }
    if (kind.extendedFile != nullptr) {
      const std::string path =
          RealWorldPath(std::string("sysinfo/ipodsysinfo-") + kind.extendedFile);
      if (path.empty()) return false;
      EXPECT_TRUE(WriteBytes(Join(device, u"SysInfoExtended"), FileBytes(path)));
    }
    RemoveFile(Itunes(u"iTunesSD"));
    if (kind.present) {
      // One track that is not on the device: the file is out of date, as a stray one would be.
      shuffle::SdContent stale;
      stale.tracks.push_back({.path = u"/iPod_Control/Music/F09/GONE.mp3"});
      stale.volumeLimit = 7;
      stale.voiceOver = false;
      EXPECT_TRUE(WriteBytes(Itunes(u"iTunesSD"), *shuffle::WriteItunesSd(stale, *kind.present)));
    }
    return true;
  }

  std::uint64_t MixId() const {
    const auto model = itdb::model::ParseDatabase(Database());
    const auto* list = itdb::model::FindList(*model, itdb::model::data_set::kPlaylists);
    return list->children.at(1).U64(itdb::mhyp::kPlaylistId).value_or(0);
  }

  // The paths the shuffle's file must name: the locations of the database's tracks, in order.
  std::vector<std::u16string> DatabasePaths() const {
    std::vector<std::u16string> paths;
    const auto model = itdb::model::ParseDatabase(Database());
    for (const auto& record : itdb::model::TrackList(*model)->children) {
      std::u16string path;
      for (const char16_t unit : itdb::model::ChildText(record, itdb::mhod::kTypeLocation)) {
        path += unit == u':' ? u'/' : unit;
      }
      paths.push_back(path);
    }
    return paths;
  }

  std::u16string sourceRoot_ = env.Mount('H', platform::DriveType::Fixed);
  std::u16string source_;
  ByteVector before_;
};

TEST_F(ShuffleWrite, EveryWriterWritesTheITunesSdOfItsDatabaseInTheDevicesForm) {
  for (const Kind& kind : kKinds) {
    for (const Writer& writer : Writers()) {
      SCOPED_TRACE(std::string(kind.what) + ", " + writer.name);
      Install(before_);
      RemoveFile(DatabasePath(root) + u".bak");
      RemoveFile(Itunes(u"iTunesSD.bak"));
      if (!Describe(kind)) GTEST_SKIP() << "no realworld folder";
      const auto sdBefore = ReadBytes(Itunes(u"iTunesSD"));
      ASSERT_EQ(writer.call(root, source_, MixId()), 0);
      ASSERT_NE(Database(), before_);
      EXPECT_FALSE(Exists(Itunes(u"iTunesSD.new")));
      const auto written = ReadBytes(Itunes(u"iTunesSD"));
      if (!kind.format) {
        EXPECT_EQ(written, sdBefore) << "a device that is no shuffle keeps what it has";
        continue;
      }
      ASSERT_TRUE(written);
      const auto read = shuffle::ReadItunesSd(*written);
      ASSERT_TRUE(read);
      EXPECT_EQ(read->format, *kind.format);
      std::vector<std::u16string> paths;
      for (const auto& track : read->content.tracks) paths.push_back(track.path);
      EXPECT_EQ(paths, DatabasePaths());
      // The whole file is the one of the database now on the device, with the settings of the
      // file it replaced when that was of the same form.
      shuffle::SdContent expected = shuffle::ContentOf(*itdb::model::ParseDatabase(Database()));
      if (kind.present == kind.format) {
        expected.volumeLimit = 7;
        expected.voiceOver = false;
      }
      EXPECT_EQ(written, shuffle::WriteItunesSd(expected, *kind.format));
      if (*kind.format == SdFormat::Second) {
        // The lists: the master, then "Mix" (or its new form), then any new one; none empty.
        ASSERT_FALSE(read->content.playlists.empty());
        EXPECT_EQ(read->content.playlists[0].type, shuffle::sd_playlist_type::kMaster);
        EXPECT_EQ(read->content.playlists[0].tracks.size(), paths.size());
      }
      // The old file is the backup beside it, as the database's is.
      EXPECT_EQ(ReadBytes(Itunes(u"iTunesSD.bak")), sdBefore);
    }
  }
}

ByteVector SecondFormStats(const std::vector<shuffle::StatsEntry>& entries) {
  ByteVector bytes;
  AppendU32(bytes, static_cast<std::uint32_t>(entries.size()));
  AppendU32(bytes, 0);
  for (const auto& e : entries) {
    for (const std::uint32_t value :
         {32u, e.bookmarkMs, e.plays, e.lastPlayed, e.skips, e.lastSkipped, 0u, 0u}) {
      AppendU32(bytes, value);
    }
  }
  return bytes;
}

ByteVector FirstFormStats(const std::vector<shuffle::StatsEntry>& entries) {
  ByteVector bytes(6 + 18 * entries.size());
  const auto put24 = [&](std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 3; ++i) bytes[at + i] = static_cast<std::byte>(value >> (8 * i));
  };
  put24(0, static_cast<std::uint32_t>(entries.size()));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::size_t at = 6 + 18 * i;
    put24(at, 18);
    put24(at + 3, entries[i].bookmarkMs);
    put24(at + 12, entries[i].plays);
    put24(at + 15, entries[i].skips);
  }
  return bytes;
}

ByteVector CutShort(ByteVector bytes, std::size_t by) {
  bytes.resize(bytes.size() - by);
  return bytes;
}

struct Played {
  std::uint32_t plays, skips, bookmarkMs, lastPlayed;
};

std::vector<Played> PlaysOf(const ByteVector& image) {
  std::vector<Played> played;
  const auto model = itdb::model::ParseDatabase(image);
  for (const auto& record : itdb::model::TrackList(*model)->children) {
    played.push_back({record.U32(itdb::mhit::kPlayCount).value_or(0),
                      record.U32(itdb::mhit::kSkipCount).value_or(0),
                      record.U32(itdb::mhit::kBookmarkMs).value_or(0),
                      record.U32(itdb::mhit::kLastPlayed).value_or(0)});
  }
  return played;
}

TEST_F(ShuffleWrite, TheShufflesPlaysAreMergedAndItsFilesGoOnlyWithTheMergedDatabase) {
  const shuffle::StatsEntry first{5000, 2, 0xD0000000u, 0, 0};
  const shuffle::StatsEntry third{0, 0, 0, 3, 0xD0000100u};
  struct Case {
    const char* what;
    const char* sysInfo;
    ByteVector stats;
    bool merged;  // the plays are in the database written
    bool kept;    // iTunesStats is still there after
  };
  const Case cases[] = {
      {"second form, one entry per track", "ModelNumStr: xC584\n",
       SecondFormStats({first, {}, third}), true, false},
      {"first form, one entry per track", "ModelNumStr: M9724\n",
       FirstFormStats({first, {}, third}), true, false},
      {"an entry short of the tracks", "ModelNumStr: xC584\n", SecondFormStats({first, {}}), false,
       true},
      {"entries that do not fit the file", "ModelNumStr: xC584\n",
       CutShort(SecondFormStats({first, {}, third}), 4), false, true},
      {"an empty file", "ModelNumStr: xC584\n", ByteVector{}, false, false},
      {"a file shorter than its header", "ModelNumStr: M9724\n", ByteVector(3), false, false},
      {"the count of no entries", "ModelNumStr: xC584\n", SecondFormStats({}), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Install(before_);
    MakeFolder(Join(root, u"iPod_Control\\Device"));
    ASSERT_TRUE(WriteText(Join(root, u"iPod_Control\\Device\\SysInfo"), c.sysInfo));
    ASSERT_TRUE(WriteBytes(Itunes(u"iTunesStats"), c.stats));
    ASSERT_TRUE(WriteBytes(Itunes(u"iTunesShuffle"), ByteVector(12, std::byte{1})));
    log.Clear();
    ASSERT_EQ(Writers()[4].call(root, source_, 0), 0);  // a playlist made: every track stays
    const auto played = PlaysOf(Database());
    ASSERT_EQ(played.size(), 3u);
    if (c.merged) {
      EXPECT_EQ(played[0].plays, 2u);
      EXPECT_EQ(played[0].bookmarkMs, 5000u);
      EXPECT_EQ(played[2].skips, 3u);
      EXPECT_EQ(played[1].plays + played[1].skips, 0u);
    } else {
      for (const Played& p : played) EXPECT_EQ(p.plays + p.skips + p.bookmarkMs, 0u);
    }
    EXPECT_EQ(Exists(Itunes(u"iTunesStats")), c.kept);
    // The play order was of the iTunesSD replaced.
    EXPECT_FALSE(Exists(Itunes(u"iTunesShuffle")));
    bool logged = false;
    for (const auto& line : Lines()) logged |= line.find(u"iTunesStats not merged") == 0;
    EXPECT_EQ(logged, c.kept);
  }
}

// A device that is no shuffle keeps iTunesStats and iTunesShuffle, whatever they hold: they are
// not its own.
TEST_F(ShuffleWrite, ADeviceThatIsNoShuffleLeavesTheShufflesFilesAlone) {
  MakeFolder(Join(root, u"iPod_Control\\Device"));
  ASSERT_TRUE(WriteText(Join(root, u"iPod_Control\\Device\\SysInfo"), "ModelNumStr: xA446\n"));
  const ByteVector stats = SecondFormStats({{1, 1, 1, 1, 1}, {}, {}});
  ASSERT_TRUE(WriteBytes(Itunes(u"iTunesStats"), stats));
  ASSERT_TRUE(WriteBytes(Itunes(u"iTunesShuffle"), ByteVector(12, std::byte{1})));
  ASSERT_EQ(Writers()[3].call(root, source_, 0), 0);
  EXPECT_EQ(ReadBytes(Itunes(u"iTunesStats")), stats);
  EXPECT_TRUE(Exists(Itunes(u"iTunesShuffle")));
  EXPECT_FALSE(Exists(Itunes(u"iTunesSD")));
  for (const Played& p : PlaysOf(Database())) EXPECT_EQ(p.plays, 0u);
}

// libgpod writes the iTunesSD of the same database: the entries agree field by field except
// where the device's own files show libgpod wrong (the shuffle flag of the first form, its
// version and an unadjusted volume there; the second form's version and playlist list header).
TEST_F(ShuffleWrite, LibgpodWritesTheSameEntriesExceptWhereTheDevicesOwnFilesDiffer) {
  if (!Gpod::Available()) GTEST_SKIP() << "libgpod not built";
  struct Case {
    const char* sysInfo;
    SdFormat format;
  };
  for (const Case& c : {Case{"ModelNumStr: xA546\n", SdFormat::First},
                        Case{"ModelNumStr: xC584\n", SdFormat::Second}}) {
    SCOPED_TRACE(c.sysInfo);
    Install(before_);
    MakeFolder(Join(root, u"iPod_Control\\Device"));
    ASSERT_TRUE(WriteText(Join(root, u"iPod_Control\\Device\\SysInfo"), c.sysInfo));
    ASSERT_EQ(Writers()[4].call(root, source_, 0), 0);
    const auto ours = ReadBytes(Itunes(u"iTunesSD"));
    ASSERT_TRUE(ours);
    const std::string text = c.sysInfo;
    const auto theirs = GpodLibraryPeer::ShuffleFile(
        Database(),
        {{"SysInfo", ByteVector(reinterpret_cast<const std::byte*>(text.data()),
                                reinterpret_cast<const std::byte*>(text.data()) + text.size())}});
    ASSERT_TRUE(theirs);
    const auto ourRead = shuffle::ReadItunesSd(*ours);
    const auto theirRead = shuffle::ReadItunesSd(*theirs);
    ASSERT_TRUE(ourRead && theirRead);
    EXPECT_EQ(theirRead->format, c.format);
    ASSERT_EQ(ourRead->content.tracks.size(), 3u);
    ASSERT_EQ(theirRead->content.tracks.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      SCOPED_TRACE("track " + std::to_string(i));
      shuffle::SdTrack our = ourRead->content.tracks[i];
      const shuffle::SdTrack& their = theirRead->content.tracks[i];
      // libgpod writes its "skip when shuffling" byte (0) where the device's software writes 1
      // for a track played in shuffle, in the first form; in the second it inverts it.
      EXPECT_TRUE(our.playInShuffle);
      EXPECT_EQ(their.playInShuffle, c.format == SdFormat::Second);
      our.playInShuffle = their.playInShuffle;
      // libgpod takes the file type from the track's type description, which this database
      // leaves out, and then says MP3; the library from the type code and the name (AAC).
      if (i == 2) {
        EXPECT_EQ(our.fileType, shuffle::sd_file_type::kAac);
        EXPECT_EQ(their.fileType, shuffle::sd_file_type::kMp3);
        our.fileType = their.fileType;
      }
      EXPECT_EQ(our, their);
    }
    EXPECT_EQ(ourRead->content.playlists, theirRead->content.playlists);
    EXPECT_EQ(ourRead->content.voiceOver, theirRead->content.voiceOver);
    if (c.format == SdFormat::First) {
      // Version at 3: 0x010800 in the device's own files, 0x010600 from libgpod. An unadjusted
      // volume: 0 in the device's files, 100 from libgpod (both read as no adjustment).
      EXPECT_EQ((*ours)[3], std::byte{0x01});
      EXPECT_EQ((*ours)[4], std::byte{0x08});
      EXPECT_EQ((*theirs)[4], std::byte{0x06});
      EXPECT_EQ((*ours)[18 + 0x1A], std::byte{0});
      EXPECT_EQ((*theirs)[18 + 0x1A], std::byte{100});
      ByteVector aligned = *theirs;
      aligned[4] = std::byte{0x08};
      for (std::size_t entry = 0; entry < 3; ++entry) {
        aligned[18 + 558 * entry + 0x1A] = std::byte{0};
        aligned[18 + 558 * entry + 0x22B] = std::byte{1};
      }
      aligned[18 + 558 * 2 + 0x1D] = std::byte{shuffle::sd_file_type::kAac};
      EXPECT_EQ(aligned, *ours) << "nothing else differs";
    } else {
      EXPECT_EQ(U32At(*ours, 4), 0x02010001u);
      EXPECT_EQ(U32At(*theirs, 4), 0x02000003u);
      // The playlist list: a header of 0x44 bytes with the kinds counted by place in the
      // device's own files, of 20 with counts by kind from libgpod; its offset is the same.
      const std::size_t ourList = U32At(*ours, 0x28);
      ASSERT_EQ(U32At(*theirs, 0x28), ourList);
      EXPECT_EQ(U32At(*ours, ourList + 4), 0x44u + 4 * 3);
      EXPECT_EQ(U32At(*theirs, ourList + 4), 20u + 4 * 3);
      EXPECT_EQ(theirs->size() + 0x44 - 20, ours->size());
    }
  }
}

// The real database, iTunesSD and iTunesStats of one 4th generation shuffle, with a real
// SysInfoExtended of that generation: an add writes the entry of its track in the device's form
// with the settings the real file holds, and the empty iTunesStats goes.
TEST_F(ShuffleWrite, ARealShuffleTakesAnAddWithItsOwnSettings) {
  const std::string database = RealWorldPath("databases/shuffle4-iTunesDB");
  const std::string extended =
      RealWorldPath("sysinfo/ipodsysinfo-iPod_shuffle_4th_generation-SysInfoExtended.plist");
  if (database.empty() || extended.empty()) GTEST_SKIP() << "no realworld folder";
  const ByteVector realSd = FileBytes(RealWorldPath("shuffle/shuffle4-iTunesSD"));
  Install(FileBytes(database));
  MakeFolder(Join(root, u"iPod_Control\\Device"));
  ASSERT_TRUE(
      WriteBytes(Join(root, u"iPod_Control\\Device\\SysInfoExtended"), FileBytes(extended)));
  ASSERT_TRUE(WriteBytes(Itunes(u"iTunesSD"), realSd));
  ASSERT_TRUE(
      WriteBytes(Itunes(u"iTunesStats"), FileBytes(RealWorldPath("shuffle/shuffle4-iTunesStats"))));
  TrackDetails added{};
  added.structSize = sizeof added;
  ASSERT_EQ(KvAddTrack(Q(source_), nullptr, Q(root), &added, nullptr, nullptr), 0);
  const auto written = ReadBytes(Itunes(u"iTunesSD"));
  ASSERT_TRUE(written);
  const auto read = shuffle::ReadItunesSd(*written);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->format, SdFormat::Second);
  const auto real = shuffle::ReadItunesSd(realSd);
  ASSERT_TRUE(real);
  EXPECT_EQ(read->content.voiceOver, real->content.voiceOver);
  EXPECT_EQ(read->content.volumeLimit, real->content.volumeLimit);
  ASSERT_EQ(read->content.tracks.size(), real->content.tracks.size() + 1);
  EXPECT_EQ(read->content.tracks.back().path, DatabasePaths().back());
  EXPECT_EQ(read->content.tracks.back().dbId,
            itdb::model::TrackList(*itdb::model::ParseDatabase(Database()))
                ->children.back()
                .U64(itdb::mhit::kDbId)
                .value_or(0));
  EXPECT_TRUE(read->content.tracks.back().playInShuffle);
  ASSERT_FALSE(read->content.playlists.empty());
  EXPECT_EQ(read->content.playlists[0].type, shuffle::sd_playlist_type::kMaster);
  EXPECT_FALSE(Exists(Itunes(u"iTunesStats")));
  EXPECT_EQ(ReadBytes(Itunes(u"iTunesSD.bak")), realSd);
}

}  // namespace
}  // namespace halyard::test
