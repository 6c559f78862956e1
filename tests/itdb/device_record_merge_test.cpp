// The readers of the device's Play Counts and On-The-Go files and their merge into the model:
// every entry length, files that do not read, the merge rules field by field (none written past
// a track's header), and libgpod's own reading of a device folder with the same files as the
// reference, on built databases and on a real device's database with its Play Counts.
#include "itdb/device_record_merge.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "itdb/layout.h"
#include "itdb/on_the_go.h"
#include "itdb/play_counts.h"
#include "support/db_builder.h"
#include "support/db_checker.h"
#include "support/device_record_files.h"
#include "support/gpod_peer.h"
#include "support/test_data.h"

namespace halyard::itdb {
namespace {

using test::ByteVector;
using test::PlayCountFields;

constexpr std::uint32_t kCreated = 0xD0000000u;

// Each call returns a new generator that counts up from 0x5001. The count lives inside the lambda,
// so the ids it hands out are repeatable from run to run, and the first ones are distinct and not
// zero.
RandomSource Counter() {
  return [n = std::uint64_t{0x5000}]() mutable { return ++n; };
}

// Plays, last played, bookmark, rating, unknown, skips, last skipped.
constexpr PlayCountFields kFull = {3, 0xCAFE0001u, 4500, 80, 0x77, 2, 0xCAFE0002u};

// What an entry of a given length can hold. The fields are four bytes each in the order of kFull,
// so 0x0C ends after the bookmark, 0x10 adds the rating, 0x14 the unknown field, and 0x1C (seven
// fields) both skip fields.
struct LengthCase {
  std::uint32_t entryLength;
  bool bigEndian;
  bool hasRating;
  bool hasSkips;
};

// The entry under test comes second, after an all-zero one, so a reader that steps by anything but
// the file's own entry length misses it. The 0x20 case has four bytes past the last known field,
// which must be stepped over.
TEST(PlayCountsReader, ReadsTheFieldsEveryEntryLengthHolds) {
  for (const LengthCase c : {LengthCase{0x0C, false, false, false},
                             {0x10, false, true, false},
                             {0x14, false, true, false},
                             {0x1C, false, true, true},
                             {0x1C, true, true, true},
                             {0x20, false, true, true}}) {
    SCOPED_TRACE("entry length " + std::to_string(c.entryLength) + (c.bigEndian ? " BE" : ""));
    const auto file = test::PlayCountsFile(c.entryLength, {{}, kFull}, c.bigEndian);
    const auto entries = ReadPlayCounts(file);
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 2u);
    EXPECT_EQ((*entries)[0].plays, 0u);
    const PlayCountEntry& e = (*entries)[1];
    EXPECT_EQ(e.plays, 3u);
    EXPECT_EQ(e.lastPlayed, 0xCAFE0001u);
    EXPECT_EQ(e.bookmarkMs, 4500u);
    // A missing rating is nullopt and not 0, because 0 is a rating a file can really hold. Missing
    // skips can read as 0, since the merge adds them to a count.
    EXPECT_EQ(e.rating, c.hasRating ? std::optional<std::uint32_t>(80) : std::nullopt);
    EXPECT_EQ(e.skips, c.hasSkips ? 2u : 0u);
    EXPECT_EQ(e.lastSkipped, c.hasSkips ? 0xCAFE0002u : 0u);
  }
}

TEST(PlayCountsReader, RefusesAFileThatDoesNotRead) {
  const ByteVector good = test::PlayCountsFile(0x10, {kFull, kFull});
  // The unchanged file must read, or the refusals below would prove nothing about the one thing
  // each case alters.
  ASSERT_TRUE(ReadPlayCounts(good));
  // Patches a single header field in a copy: the tag is at offset 0, the header length at 4, the
  // entry length at 8 and the entry count at 12.
  const auto with = [&](std::size_t offset, std::uint32_t value) {
    ByteVector bytes = good;
    test::SetU32(bytes, offset, value);
    return bytes;
  };
  // The wrap case: 0x10000001 entries of 0x10 bytes come to 0x100000010, which is only 0x10 in 32
  // bits and would seem to fit. The size check has to hold without that wrap. A header length of
  // 12 fails because the count itself occupies bytes 12 to 15.
  const std::vector<std::pair<const char*, ByteVector>> cases = {
      {"shorter than its header", ByteVector(good.begin(), good.begin() + 0x5F)},
      {"an entry cut short", ByteVector(good.begin(), good.end() - 1)},
      {"another tag", with(0, 0x7064686E)},
      {"entries shorter than 12 bytes", with(8, 8)},
      {"a header too short for the count", with(4, 12)},
      {"a header longer than the file", with(4, 0x1000)},
      {"more entries than the file holds", with(12, 3)},
      {"a count and length whose product wraps 32 bits", with(12, 0x10000001)},
      {"the largest count and length", with(8, 0xFFFFFFFF)},
      {"empty", {}},
  };
  for (const auto& [name, bytes] : cases) EXPECT_FALSE(ReadPlayCounts(bytes)) << name;
}

// The second argument is the entry length: 0 still reads as a run of positions, and 8 leaves bytes
// after each position that are skipped. A file with no entries gives an empty list, which is a
// different result from a refusal.
TEST(OnTheGoReader, ReadsPositionsOfEveryEntryLengthAndRefusesWhatDoesNotRead) {
  EXPECT_EQ(ReadOnTheGo(test::OnTheGoFile({4, 0, 9})), (std::vector<std::uint32_t>{4, 0, 9}));
  EXPECT_EQ(ReadOnTheGo(test::OnTheGoFile({4, 1}, 0)), (std::vector<std::uint32_t>{4, 1}));
  EXPECT_EQ(ReadOnTheGo(test::OnTheGoFile({7, 2}, 8)), (std::vector<std::uint32_t>{7, 2}));
  EXPECT_EQ(ReadOnTheGo(test::OnTheGoFile({})), std::vector<std::uint32_t>{});

  const ByteVector good = test::OnTheGoFile({1, 2});
  // One fault per copy: a wrong tag, entries of 2 bytes that cannot hold a four-byte position, a
  // count of 3 over two entries, and a header length beyond the file. The 15-byte cut in the loop
  // ends inside the count field.
  ByteVector otherTag = good, shortEntries = good, tooMany = good, longHeader = good;
  otherTag[3] = std::byte{'x'};
  test::SetU32(shortEntries, 8, 2);
  test::SetU32(tooMany, 12, 3);
  test::SetU32(longHeader, 4, 0x100);
  for (const ByteVector& bytes :
       {otherTag, shortEntries, tooMany, longHeader, ByteVector(good.begin(), good.begin() + 15)}) {
    EXPECT_FALSE(ReadOnTheGo(bytes));
  }
}

// A failed parse is recorded as a test failure without ending the test; the caller then goes on
// with an empty model.
model::Database Parse(const ByteVector& bytes) {
  auto database = model::ParseDatabase(bytes);
  EXPECT_TRUE(database);
  return database ? std::move(*database) : model::Database{};
}

ByteVector Bytes(const model::Database& database) {
  const auto bytes = model::Serialize(database);
  EXPECT_TRUE(bytes);
  return bytes.value_or(ByteVector{});
}

// The tracks get the ids 10, 11 and 12, so the track at position p has id 10 + p. The On-The-Go
// tests rely on this to tell positions from ids.
test::DatabaseShape ThreeTracks() {
  test::DatabaseShape shape;
  shape.tracks = test::SimpleTracks(3, 10);
  shape.masterIndexes = {test::MasterIndex::Sort};
  return shape;
}

// Track 0 as the device software leaves a track with history: plays, a rating, skips.
ByteVector WithHistory(test::DatabaseShape shape) {
  const test::BuiltDatabase built = test::BuildDatabase(shape);
  ByteVector bytes = built.bytes;
  // The fields are patched in the finished image at the record's own offset. Nonzero starting
  // values let the merge tests tell adding from overwriting.
  const std::size_t track = built.at.tracks[0];
  test::SetU32(bytes, track + mhit::kPlayCount, 5);
  bytes[track + mhit::kRating] = std::byte{40};
  test::SetU32(bytes, track + mhit::kSkipCount, 1);
  test::SetU32(bytes, track + mhit::kLastPlayed, 0xC0000000u);
  return bytes;
}

// A field outside the track's header comes back as 0xDEADBEEF, so it fails a comparison with an
// expected 0 instead of passing as one.
std::uint32_t U32(const model::Record& track, std::size_t offset) {
  return track.U32(offset).value_or(0xDEADBEEF);
}

TEST(PlayCountsMerge, AddsCountsTakesTimesAndBookmarksAndMovesAChangedRating) {
  model::Database database = Parse(WithHistory(ThreeTracks()));
  // Track 0: played, rated anew; track 1: only skipped, its rating the same as stored (0);
  // track 2: an old firmware's entry without a rating, a rating beyond five stars ignored.
  const std::vector<PlayCountEntry> entries = {
      {2, 0xCAFE0001u, 4500, 100, 3, 0xCAFE0002u},
      {0, 0, 0, 0, 4, 0xCAFE0003u},
      {1, 0xCAFE0004u, 0, 120, 0, 0},
  };
  // Entries carry no track id: entry i belongs to track i of the track list.
  ASSERT_TRUE(MergePlayCounts(database, entries));
  const auto& tracks = model::TrackList(database)->children;

  // Plays and skips add to what is stored: 5 + 2 = 7 here and 1 + 3 = 4 below. Times and the
  // bookmark replace the stored value.
  EXPECT_EQ(U32(tracks[0], mhit::kPlayCount), 7u);
  EXPECT_EQ(U32(tracks[0], mhit::kLastPlayed), 0xCAFE0001u);
  EXPECT_EQ(U32(tracks[0], mhit::kBookmarkMs), 4500u);
  EXPECT_EQ(U32(tracks[0], mhit::kSkipCount), 4u);
  EXPECT_EQ(U32(tracks[0], mhit::kLastSkipped), 0xCAFE0002u);
  EXPECT_EQ(tracks[0].U8(mhit::kRating), 100);
  // The rating stored before, 40, moves here when the device's 100 takes its place.
  EXPECT_EQ(tracks[0].U8(mhit::kAppRating), 40);
  EXPECT_EQ(tracks[0].U8(mhit::kPlayedMark), 1);

  EXPECT_EQ(U32(tracks[1], mhit::kPlayCount), 0u);
  // An entry with skips but no plays leaves the last played time and the played mark alone.
  EXPECT_EQ(U32(tracks[1], mhit::kLastPlayed), 0u);
  EXPECT_EQ(U32(tracks[1], mhit::kSkipCount), 4u);
  EXPECT_EQ(U32(tracks[1], mhit::kLastSkipped), 0xCAFE0003u);
  EXPECT_EQ(tracks[1].U8(mhit::kPlayedMark), 0);

  EXPECT_EQ(U32(tracks[2], mhit::kPlayCount), 1u);
  // 100 was accepted above but 120 is not, and an ignored rating must not move the stored one into
  // the app rating either.
  EXPECT_EQ(tracks[2].U8(mhit::kRating), 0);
  EXPECT_EQ(tracks[2].U8(mhit::kAppRating), 0);
  EXPECT_EQ(U32(tracks[2], mhit::kBookmarkMs), 0u);
}

TEST(PlayCountsMerge, WritesNothingPastATracksHeader) {
  test::DatabaseShape shape = ThreeTracks();
  for (auto& track : shape.tracks) track.headerLength = 0x9C;  // ends where the skip count starts
  const ByteVector before = test::BuildDatabase(shape).bytes;
  model::Database database = Parse(before);
  // Every field is set, the skips included, so a write past the short header would be tried on all
  // three tracks.
  ASSERT_TRUE(MergePlayCounts(database, std::vector<PlayCountEntry>(3, {1, 2, 3, 60, 9, 9})));
  const ByteVector after = Bytes(database);
  // The merge may not lengthen a header to make room: plays and rating fit and are stored, while
  // the skips are dropped.
  ASSERT_EQ(after.size(), before.size());
  const auto& tracks = model::TrackList(database)->children;
  EXPECT_EQ(U32(tracks[2], mhit::kPlayCount), 1u);
  EXPECT_EQ(tracks[2].U8(mhit::kRating), 60);
  // No value means that the field lies outside the header, not that it is 0.
  EXPECT_FALSE(tracks[2].U32(mhit::kSkipCount));
  EXPECT_TRUE(test::CheckDatabase(after).Consistent()) << test::CheckDatabase(after).Report();
}

// With entries matched by position alone, a count other than three leaves no way to tell which
// track each one means. The merge must refuse before its first write, so even the two entries that
// would have a track leave the bytes as they were.
TEST(PlayCountsMerge, EntriesNotOnePerTrackChangeNothing) {
  const ByteVector before = WithHistory(ThreeTracks());
  for (const std::size_t count : {0, 2, 4}) {
    model::Database database = Parse(before);
    EXPECT_FALSE(MergePlayCounts(database, std::vector<PlayCountEntry>(count, {1, 1, 1, 20})));
    EXPECT_EQ(Bytes(database), before) << count << " entries";
  }
}

TEST(OnTheGoMerge, EachListBecomesAPlaylistNumberedOnInEveryPlaylistDataSet) {
  test::DatabaseShape shape = ThreeTracks();
  // Only a name that ends in a plain number counts for the numbering. "x" and "12b" do not, so the
  // new playlists go on from 3 with 4 and 5.
  shape.playlists = {{u"On-The-Go 3", {11}}, {u"On-The-Go x", {}}, {u"On-The-Go 12b", {}}};
  model::Database database = Parse(test::BuildDatabase(shape).bytes);
  // The second list names no track of the list: it makes no playlist.
  const std::vector<std::vector<std::uint32_t>> lists = {{2, 99, 0, 2}, {3, 0xFFFFFFFF}, {1}};
  ASSERT_TRUE(AddOnTheGoPlaylists(database, lists, Counter(), kCreated));
  const ByteVector after = Bytes(database);

  const test::DatabaseCheck check = test::CheckDatabase(after);
  ASSERT_TRUE(check.Consistent()) << check.Report();  // the second data set is a copy of the first
  // The master playlist, the three from the shape and two new ones; the new ones come last, at 4
  // and 5.
  ASSERT_EQ(check.playlists.size(), 6u);
  EXPECT_EQ(check.playlists[4].name, u"On-The-Go 4");
  // From {2, 99, 0, 2}: position 99 is past the three tracks and is left out, while 2, 0 and 2
  // become the ids 12, 10 and 12. Order and repeats are kept.
  EXPECT_EQ(check.playlists[4].items, (std::vector<std::int32_t>{12, 10, 12}));
  EXPECT_EQ(check.playlists[5].name, u"On-The-Go 5");
  EXPECT_EQ(check.playlists[5].items, (std::vector<std::int32_t>{11}));
  const auto& playlists = model::FindList(database, model::data_set::kPlaylists)->children;
  EXPECT_FALSE(model::IsMaster(playlists[4]));
  EXPECT_NE(playlists[4].U64(mhyp::kPlaylistId), playlists[5].U64(mhyp::kPlaylistId));

  if (test::Gpod::Available()) {
    const auto gpod = test::Gpod::Parse(after);
    ASSERT_TRUE(gpod);
    ASSERT_EQ(gpod->playlists.size(), 6u);
    EXPECT_EQ(gpod->playlists[4].name, "On-The-Go 4");
    EXPECT_EQ(gpod->playlists[4].members, (std::vector<std::uint32_t>{12, 10, 12}));
  }
}

TEST(OnTheGoMerge, WithoutAPlaylistListNothingChanges) {
  test::DatabaseShape shape = ThreeTracks();
  ByteVector bytes = test::BuildDatabase(shape).bytes;
  model::Database database = Parse(bytes);
  // Leave only the track list.
  auto& sets = database.root.children;
  std::erase_if(sets, [](const model::Record& set) {
    return model::DataSetType(set) != model::data_set::kTracks;
  });
  // Taken after the data sets are removed, since the reduced model is what must stay the same.
  const ByteVector before = Bytes(database);
  EXPECT_FALSE(AddOnTheGoPlaylists(database, {{{0}}}, Counter(), kCreated));
  EXPECT_EQ(Bytes(database), before);
}

// libgpod merges Play Counts as it reads a device folder: the merge here must give the plays,
// ratings, skips, times and bookmarks libgpod shows for the device before the rewrite.
void ExpectSameAsLibgpod(const ByteVector& image, const ByteVector& playCounts) {
  // libgpod gets the untouched image with the Play Counts file beside it and does its own merge.
  const auto onDevice = test::Gpod::Plays(image, {{{"Play Counts", playCounts}}});
  ASSERT_TRUE(onDevice);
  model::Database database = Parse(image);
  const auto entries = ReadPlayCounts(playCounts);
  ASSERT_TRUE(entries);
  ASSERT_TRUE(MergePlayCounts(database, *entries));
  // No Play Counts file this time, so the values libgpod shows can come only from the merged
  // database.
  const auto merged = test::Gpod::Plays(Bytes(database));
  ASSERT_TRUE(merged);
  ASSERT_EQ(merged->tracks.size(), onDevice->tracks.size());
  for (std::size_t i = 0; i < merged->tracks.size(); ++i) {
    // libgpod reads a track's last skipped time but does not take the device's: the one field
    // where the merge here goes further.
    test::GpodPlays ours = merged->tracks[i];
    ours.lastSkipped = 0;
    EXPECT_EQ(ours, onDevice->tracks[i]) << "track " << i;
  }
}

TEST(PlayCountsMerge, GivesWhatLibgpodReadsFromTheDeviceForEveryEntryLength) {
  if (!test::Gpod::Available()) GTEST_SKIP() << "libgpod not built";
  const ByteVector image = WithHistory(ThreeTracks());
  // Here the unknown field sits between rating and skips, so the skips are the sixth value; in
  // PlayCountEntry they are the fifth. Shorter entry lengths leave the later values out of the
  // file.
  const std::vector<PlayCountFields> entries = {
      {2, 0xCAFE0001u, 4500, 100, 0, 3, 0xCAFE0002u}, {0, 0, 0, 0, 0, 4, 0xCAFE0003u}, kFull};
  for (const std::uint32_t length : {0x0C, 0x10, 0x14, 0x1C}) {
    // A failed ASSERT in the helper returns only from the helper and the loop goes on, so the
    // trace is what names the length that failed.
    SCOPED_TRACE("entry length " + std::to_string(length));
    ExpectSameAsLibgpod(image, test::PlayCountsFile(length, entries));
  }
}

TEST(PlayCountsMerge, TheRealDevicesPlayCountsMergeIntoItsDatabaseAsLibgpodReadsThem) {
  const ByteVector image =
      test::FileBytes(test::RealWorldPath("databases/raleigh-2023-08-29_iTunesDB-2"));
  const ByteVector playCounts =
      test::FileBytes(test::RealWorldPath("playcounts/raleigh-2023-08-29_PlayCounts"));
  if (image.empty() || playCounts.empty()) GTEST_SKIP() << "real-world files absent";
  const auto entries = ReadPlayCounts(playCounts);
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 142u);
  model::Database database = Parse(image);
  ASSERT_EQ(model::TrackList(database)->children.size(), 142u);
  ASSERT_TRUE(MergePlayCounts(database, *entries));
  // The image is parsed again for the old count because the merge has already changed the model in
  // place.
  EXPECT_EQ(U32(model::TrackList(database)->children[120], mhit::kPlayCount),
            U32(model::TrackList(Parse(image))->children[120], mhit::kPlayCount) + 1);
  // The checks above hold without libgpod; the comparison field by field is added where it is
  // built.
  if (test::Gpod::Available()) ExpectSameAsLibgpod(image, playCounts);
}

}  // namespace
}  // namespace halyard::itdb
