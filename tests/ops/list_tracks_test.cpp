#include <algorithm>
#include <cstring>
#include <functional>

#include "Qo_Halyard.h"
#include "itdb/device_fixture.h"
#include "support/gpod_peer.h"
#include "support/test_data.h"
#include "text/utf8.h"

namespace halyard {
namespace {

using test::BuildDatabase;
using test::ByteVector;
using test::DatabaseShape;
using test::SimpleTracks;
using test::TrackShape;

const QoChar* Q(const char16_t* text) {
  return reinterpret_cast<const QoChar*>(text);
}

std::u16string Text(const QoChar* field) {
  std::u16string text;
  for (std::size_t i = 0; i < 256 && field[i] != 0; ++i) text.push_back(field[i]);
  return text;
}

// Records filled with a pattern, so that whatever the listing leaves alone shows.
std::vector<TrackDetails> Records(std::size_t count) {
  TrackDetails blank;
  std::memset(&blank, 0xA5, sizeof blank);
  blank.structSize = sizeof(TrackDetails);
  return std::vector<TrackDetails>(count, blank);
}

bool Untouched(const TrackDetails& record) {
  TrackDetails blank = Records(1)[0];
  return std::memcmp(&record, &blank, sizeof blank) == 0;
}

class ListTracksTest : public test::DeviceTest {
 protected:
  std::int32_t List(std::vector<TrackDetails>& records, std::int32_t maxCount,
                    DeviceSpace* space = nullptr, const char16_t* drive = u"E:\\") {
    return KvListTracks(Q(drive), records.data(), maxCount, space);
  }

  // Lists the device's database whole and compares every track with what libgpod reads from the
  // same bytes.
  void ExpectAgreesWithLibgpod(const ByteVector& image) {
    const auto expected = test::Gpod::Details(image);
    ASSERT_TRUE(expected) << "libgpod refused the database";
    Install(image);
    const std::int32_t count = KvListTracks(Q(u"E:\\"), nullptr, 0, nullptr);
    ASSERT_EQ(count, static_cast<std::int32_t>(expected->size()));
    auto records = Records(static_cast<std::size_t>(count));
    ASSERT_EQ(List(records, count), count);
    for (std::size_t i = 0; i < expected->size(); ++i) {
      const test::GpodDetails& g = (*expected)[i];
      const TrackDetails& r = records[i];
      SCOPED_TRACE(testing::Message() << "track " << i << " id " << g.id);
      EXPECT_EQ(r.structSize, sizeof(TrackDetails));
      EXPECT_EQ(static_cast<std::uint32_t>(r.trackId), g.id);
      // libgpod makes up an id for a track that has none (0, or a header too short to hold it).
      if (r.databaseId != 0) {
        EXPECT_EQ(r.databaseId, g.dbid);
      }
      EXPECT_EQ(static_cast<std::uint32_t>(r.fileSize), g.size);
      EXPECT_EQ(r.durationMs, g.length);
      EXPECT_EQ(r.bitRate, g.bitrate);
      EXPECT_EQ(r.sampleRate, g.samplerate);
      EXPECT_EQ(r.mediaKind, g.mediatype);
      EXPECT_EQ(r.fileType, g.filetypeMarker);
      EXPECT_EQ(r.year, g.year);
      EXPECT_EQ(r.trackNumber, g.trackNr);
      EXPECT_EQ(r.trackCount, g.tracks);
      EXPECT_EQ(r.discNumber, g.cdNr);
      EXPECT_EQ(r.discCount, g.cds);
      EXPECT_EQ(r.playCount, g.playcount);
      EXPECT_EQ(r.rating, g.rating);
      EXPECT_EQ(ToUtf8(Text(r.title)), g.title);
      EXPECT_EQ(ToUtf8(Text(r.artist)), g.artist);
      EXPECT_EQ(ToUtf8(Text(r.albumArtist)), g.albumArtist);
      EXPECT_EQ(ToUtf8(Text(r.album)), g.album);
      EXPECT_EQ(ToUtf8(Text(r.genre)), g.genre);
      EXPECT_EQ(ToUtf8(Text(r.composer)), g.composer);
      std::string path;
      if (!g.ipodPath.empty()) {
        path = g.ipodPath.substr(g.ipodPath[0] == ':' ? 1 : 0);
        std::replace(path.begin(), path.end(), ':', '\\');
        path = "E:\\" + path;
      }
      EXPECT_EQ(ToUtf8(Text(r.devicePath)), path);
    }
  }
};

// Offsets of the track record fields the listing reports, for writing them into built tracks.
struct FieldAt {
  std::size_t offset;
  std::uint32_t value;
};

TEST_F(ListTracksTest, EveryFieldOfATrackInEveryLayout) {
  TrackShape track = test::SimpleTrack(42, u"Title");
  track.fileType = test::kFileTypeM4a;
  track.fileSize = 4567;
  track.headerLength = 436;
  track.otherStrings = {{4, u"Artist"}, {3, u"Album"},   {5, u"Genre"}, {12, u"Composer"},
                        {22, u"Band"},  {8, u"Comment"}, {27, u"Sort"}, {6, u"AAC audio file"}};
  const FieldAt fields[] = {
      {28, 0x50000000u},  // rating 80 in the byte at 31
      {44, 3},           {48, 12}, {52, 1999}, {56, 256},          {60, 44100u << 16}, {80, 7},
      {92, 1},           {96, 2},  {208, 8},   {112, 0x89ABCDEFu}, {116, 0x01234567u},
  };
  for (const int sets : {2, 3, 4, 5}) {
    SCOPED_TRACE(testing::Message() << sets << " data sets");
    auto built = BuildDatabase({.dataSetCount = sets, .tracks = {SimpleTracks(1)[0], track}});
    for (const FieldAt& field : fields) {
      test::SetU32(built.bytes, built.at.tracks[1] + field.offset, field.value);
    }
    Install(built);
    auto records = Records(3);
    DeviceSpace space{-5, -5};
    ASSERT_EQ(List(records, 3, &space), 2);
    EXPECT_NE(space.totalMb, -5);
    const TrackDetails& r = records[1];
    EXPECT_EQ(r.structSize, sizeof(TrackDetails));
    EXPECT_EQ(r.trackId, 42);
    EXPECT_EQ(r.databaseId, 0x0123456789ABCDEFull);
    EXPECT_EQ(r.fileSize, 4567);  // from the record: there is no file to open
    EXPECT_EQ(r.durationMs, 180000u);
    EXPECT_EQ(r.bitRate, 256u);
    EXPECT_EQ(r.sampleRate, 44100u);
    EXPECT_EQ(r.mediaKind, 8u);
    EXPECT_EQ(r.fileType, test::kFileTypeM4a);
    EXPECT_EQ(r.year, 1999);
    EXPECT_EQ(r.trackNumber, 3);
    EXPECT_EQ(r.trackCount, 12);
    EXPECT_EQ(r.discNumber, 1);
    EXPECT_EQ(r.discCount, 2);
    EXPECT_EQ(r.playCount, 7u);
    EXPECT_EQ(r.rating, 80u);
    EXPECT_EQ(r.reserved, 0u);
    EXPECT_EQ(Text(r.title), u"Title");
    EXPECT_EQ(Text(r.artist), u"Artist");
    EXPECT_EQ(Text(r.albumArtist), u"Band");
    EXPECT_EQ(Text(r.album), u"Album");
    EXPECT_EQ(Text(r.genre), u"Genre");
    EXPECT_EQ(Text(r.composer), u"Composer");
    EXPECT_EQ(Text(r.devicePath), u"E:\\iPod_Control\\Music\\F00\\T42.mp3");
    // The texts are zero after their terminator.
    EXPECT_TRUE(std::all_of(std::begin(r.title) + 5, std::end(r.title),
                            [](QoChar unit) { return unit == 0; }));
    EXPECT_EQ(records[0].trackId, 1);
    EXPECT_EQ(Text(records[0].artist), u"");
    EXPECT_TRUE(Untouched(records[2]));
  }
}

TEST_F(ListTracksTest, CountAndStride) {
  Install(BuildDatabase({.dataSetCount = 4, .tracks = SimpleTracks(5)}));
  struct Case {
    bool withRecords;
    std::int32_t maxCount;
    std::int32_t result;
    int filled;
  };
  const Case cases[] = {
      {false, -1, 5, 0}, {false, 0, 5, 0}, {false, 3, 5, 0},  // no records: the track count
      {true, 9, 5, 5},   {true, 5, 5, 5},  {true, 2, 2, 2},   // the first ones in database order
      {true, 0, 0, 0},   {true, -3, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "records " << c.withRecords << " maxCount " << c.maxCount);
    auto records = Records(9);
    EXPECT_EQ(
        KvListTracks(Q(u"E:\\"), c.withRecords ? records.data() : nullptr, c.maxCount, nullptr),
        c.result);
    for (int i = 0; i < 9; ++i) {
      if (i < c.filled) {
        EXPECT_EQ(records[i].trackId, i + 1);
      } else {
        EXPECT_TRUE(Untouched(records[i])) << "record " << i;
      }
    }
  }
}

TEST_F(ListTracksTest, TextsAreCutBetweenCharacters) {
  const std::u16string pair = u"\U0001F3B5";
  struct Case {
    std::u16string title;
    std::u16string listed;
  };
  const Case cases[] = {
      {std::u16string(255, u'a'), std::u16string(255, u'a')},
      {std::u16string(300, u'b'), std::u16string(255, u'b')},
      {std::u16string(254, u'c') + pair, std::u16string(254, u'c')},  // the pair would not fit
      {std::u16string(253, u'd') + pair + u"e", std::u16string(253, u'd') + pair},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title.size());
    Install(BuildDatabase({.dataSetCount = 2, .tracks = {test::SimpleTrack(1, c.title)}}));
    auto records = Records(1);
    ASSERT_EQ(List(records, 1), 1);
    EXPECT_EQ(Text(records[0].title), c.listed);
    EXPECT_EQ(records[0].title[c.listed.size()], 0);
  }
}

TEST_F(ListTracksTest, TheDevicePathIsTheRootAndTheLocation) {
  struct Case {
    std::optional<std::u16string> location;
    std::u16string path;
  };
  const Case cases[] = {
      {u":iPod_Control:Music:F00:A.mp3", u"E:\\iPod_Control\\Music\\F00\\A.mp3"},
      // Only a leading ':' is dropped: a location without one loses no character.
      {u"iPod_Control:Music:F00:A.mp3", u"E:\\iPod_Control\\Music\\F00\\A.mp3"},
      {std::nullopt, u""},
      {u"", u""},
      {u":", u"E:\\"},
      // Cut at 255 units with the root, never between the halves of a pair.
      {u":" + std::u16string(300, u'x'), u"E:\\" + std::u16string(252, u'x')},
      {u":" + std::u16string(251, u'y') + u"\U0001F3B5", u"E:\\" + std::u16string(251, u'y')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.location.value_or(u"none")));
    TrackShape track = test::SimpleTrack(1, u"Title");
    track.location = c.location;
    Install(BuildDatabase({.dataSetCount = 2, .tracks = {track}}));
    auto records = Records(1);
    ASSERT_EQ(List(records, 1), 1);
    EXPECT_EQ(Text(records[0].devicePath), c.path);
  }
}

TEST_F(ListTracksTest, FailuresLeaveTheRecordsAlone) {
  const auto good = BuildDatabase({.dataSetCount = 3, .tracks = SimpleTracks(2)});
  ByteVector damaged = good.bytes;
  test::SetU32(damaged, good.at.tracks[1] + 8, 0x100000);
  struct Case {
    const char* name;
    std::function<void()> setUp;
    std::uint32_t structSize;
    const char16_t* drive;
    std::int32_t result;
    std::u16string logged;
  };
  const Case cases[] = {
      {"no device on the drive", [] {}, sizeof(TrackDetails), u"F:\\", QO_LIST_NOT_READ,
       u"open DB file failed: F:\\iPod_Control\\iTunes\\iTunesDB\r"},
      {"no database",
       [&] {
         env.MakeDevice(root);
         test::RemoveFile(test::DatabasePath(root));
       },
       sizeof(TrackDetails), u"E:\\", QO_LIST_NOT_READ,
       u"open DB file failed: E:\\iPod_Control\\iTunes\\iTunesDB\r"},
      {"an empty database", [&] { Install(ByteVector{}); }, sizeof(TrackDetails), u"E:\\",
       QO_LIST_NOT_READ,
       u"KvListTracks error: read DB file failed: E:\\iPod_Control\\iTunes\\iTunesDB\r"},
      {"a damaged database", [&] { Install(damaged); }, sizeof(TrackDetails), u"E:\\",
       QO_LIST_DAMAGED,
       u"KvListTracks error: the database is damaged: E:\\iPod_Control\\iTunes\\iTunesDB\r"},
      {"a record size the library does not know", [&] { Install(good); }, 1032, u"E:\\",
       QO_LIST_BAD_SIZE, u"KvListTracks error: record size 1032 is not known.\r"},
      {"size 0, not even a device", [] {}, 0, u"F:\\", QO_LIST_BAD_SIZE,
       u"KvListTracks error: record size 0 is not known.\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.setUp();
    log.Clear();
    auto records = Records(2);
    for (auto& record : records) record.structSize = c.structSize;
    const auto before = records;
    DeviceSpace space{-5, -5};
    EXPECT_EQ(List(records, 2, &space, c.drive), c.result);
    EXPECT_EQ(std::memcmp(records.data(), before.data(), 2 * sizeof(TrackDetails)), 0);
    EXPECT_EQ(space.totalMb, -5);
    const auto lines = Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), u"In the function of KvListTracks.\r");
    EXPECT_EQ(lines.back(), c.logged);
  }
}

TEST_F(ListTracksTest, AgreesWithLibgpodOnItsOwnDatabases) {
  if (!test::Gpod::Available()) GTEST_SKIP() << "libgpod was not found at build time";
  for (const int count : {1, 100, 10000}) {
    SCOPED_TRACE(testing::Message() << count << " tracks");
    const auto image = test::Gpod::Write({}, {.generate = count, .extras = count == 100});
    ASSERT_TRUE(image);
    ExpectAgreesWithLibgpod(*image);
  }
}

TEST_F(ListTracksTest, AgreesWithLibgpodOnRealDatabases) {
  if (!test::Gpod::Available()) GTEST_SKIP() << "libgpod was not found at build time";
  auto files = test::RealWorldFiles("databases");
  const auto reshaped = test::RealWorldFiles("databases-reshaped");
  files.insert(files.end(), reshaped.begin(), reshaped.end());
  if (files.empty()) GTEST_SKIP() << "no databases from real devices beside the checkout";
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    ExpectAgreesWithLibgpod(test::FileBytes(file));
  }
}

}  // namespace
}  // namespace halyard
