/*
 * Checks how a copied file is entered into an existing database image. Each test builds an image
 * whose record offsets are known, installs it, inserts one or more tracks, and then compares the
 * rewritten file with the old bytes plus the exact growth expected. The builder's offsets describe
 * the old image, so positions after the first inserted record are found again by walking the new
 * one. Where the rewrite succeeds, libgpod mostly serves as a second reader; where it is refused,
 * the database must stay byte for byte as it was.
 */
#include <functional>

#include "itdb/device_fixture.h"
#include "itdb/gpod_expect.h"
#include "itdb/image_walk.h"
#include "itdb/track_builder.h"
#include "ops/add_to_device.h"
#include "ops/describe_copy.h"

namespace halyard {
namespace {

using test::BuildDatabase;
using test::ByteVector;
using test::MasterIndex;
using test::SimpleTracks;
using test::U32At;

constexpr std::uint32_t kSongLength = 464;          // "Song", AAAA.mp3
constexpr std::uint32_t kSongExtendedLength = 656;  // the same with an album list

// Copies a built record out of its buffer so that it compares directly with a slice of the
// device's file.
ByteVector ToVector(const itdb::Buffer& buffer) {
  return ByteVector(buffer.bytes().begin(), buffer.bytes().end());
}

ByteVector Concat(std::initializer_list<ByteVector> parts) {
  ByteVector all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Supplies one media file and the calls that enter it. Every insertion in a test names this same
// file, so repeated insertions give several tracks with one path, told apart by identifier and
// title.
class InsertTrackTest : public test::DeviceTest {
 protected:
  // Inserts "Song" for the copied file into the device's database as it is now.
  bool Insert(std::int32_t* newId = nullptr, const char16_t* title = u"Song") {
    // The image is read afresh on each call, so a second insertion builds on the result of the
    // first and not on what the test installed.
    const auto old = Database();
    return ops::EnterTrack(test::DatabasePath(root).c_str(), media.c_str(), old, title, 240000,
                           newId);
  }
  // The record that Insert should have written, made with the same title and the same 240000. It
  // comes from the library's own builder, so comparing with it proves where the record went and
  // which identifier it got; the layout itself is covered by the fixed lengths and by libgpod.
  ByteVector SongRecord(std::int32_t id, bool withAlbumList) {
    return ToVector(itdb::BuildTrackRecord(ops::DescribeCopy(media.c_str(), u"Song", 240000), id,
                                           withAlbumList));
  }

  // The 4000 bytes come back as the track's size when libgpod reads the database.
  std::u16string media = PutMedia(u":iPod_Control:Music:F23:AAAA.mp3", 4000);
};

TEST_F(InsertTrackTest, NewTrackEndsTheTrackListAndTheMasterPlaylist) {
  // Identifiers start at 55, so that they cannot be mistaken for track positions, which start at
  // 0: the new track has identifier 58 but position 3. The indexes hold positions, the playlist
  // items identifiers.
  const auto old =
      BuildDatabase({.dataSetCount = 2,
                     .tracks = SimpleTracks(3, 55),
                     .masterIndexes = {MasterIndex::Sort, MasterIndex::Jump, MasterIndex::Sort},
                     .playlists = {{u"Mix", {57, 55}}}});
  Install(old);
  std::int32_t newId = 0;
  ASSERT_TRUE(Insert(&newId));
  EXPECT_EQ(newId, 58);

  const auto db = Database();
  // The master playlist gains a 120-byte item, a 4-byte entry in each of the two sort indexes and
  // a 12-byte entry in the jump table: 140 bytes. With two data sets there is only one playlist
  // data set, so this counts once.
  constexpr std::uint32_t kGrowth = 120 + 4 + 12 + 4;
  EXPECT_EQ(db.size(), old.bytes.size() + kSongLength + kGrowth);
  EXPECT_EQ(U32At(db, 8), db.size());
  const auto w = test::Walk(db);
  ASSERT_TRUE(w.ok);
  ASSERT_EQ(w.tracks.size(), 4u);
  EXPECT_EQ(U32At(db, w.trackList + 8), U32At(old.bytes, old.at.trackList + 8) + kSongLength);
  EXPECT_EQ(test::RecordAt(db, w.tracks[3]), SongRecord(58, false));
  // The new record starts where the old track list ended, so the bytes before it must match the
  // old file once three fields are patched: the file length, the track data set's length and the
  // track count.
  auto before = test::Slice(old.bytes, 0, w.tracks[3]);
  test::SetU32(before, 8, static_cast<std::uint32_t>(db.size()));
  test::SetU32(before, old.at.trackList + 8, U32At(before, old.at.trackList + 8) + kSongLength);
  test::SetU32(before, old.at.trackListHeader + 8, 4);
  EXPECT_EQ(test::Slice(db, 0, w.tracks[3]), before)
      << "everything before the new track as it was, but for the patched fields";

  const auto& master = w.playlists[0];
  EXPECT_EQ(U32At(db, master.at + 8), U32At(old.bytes, old.at.playlists[0] + 8) + kGrowth);
  EXPECT_EQ(U32At(db, master.at + 16), 4u);
  ASSERT_EQ(master.items.size(), 4u);
  EXPECT_EQ(test::RecordAt(db, master.items[3]), ToVector(itdb::BuildPlaylistItem(58)));
  // Strings 0 and 1 are the master playlist's own, so the three indexes are strings 2 to 4, with
  // the jump table at 3. Sort entries are 4 bytes each from offset 72: the old ones start with 2
  // and end with 0 at offset 80, and the new 3 follows at 84. The new track is therefore appended,
  // not sorted into place.
  for (std::size_t s : {2u, 4u}) {  // sort indexes: entry 3 appended
    SCOPED_TRACE(s);
    const std::size_t at = master.strings[s];
    EXPECT_EQ(U32At(db, at + 8), 72u + 16);
    EXPECT_EQ(U32At(db, at + 28), 4u);
    EXPECT_EQ(U32At(db, at + 72), 2u);
    EXPECT_EQ(U32At(db, at + 80), 0u);
    EXPECT_EQ(U32At(db, at + 84), 3u);
  }
  const std::size_t jump = master.strings[3];
  const std::size_t oldJump = old.at.playlistStrings[0][3];
  EXPECT_EQ(U32At(db, jump + 8), U32At(old.bytes, oldJump + 8) + 12);
  EXPECT_EQ(U32At(db, jump + 28), 3u) << "a jump table's own count is left alone";
  const std::size_t end = jump + U32At(db, jump + 8);
  // Three little-endian 32-bit values; setting byte 8 to 3 makes the last of them the new track's
  // position.
  ByteVector entry(12, std::byte{0});
  entry[8] = std::byte{3};
  EXPECT_EQ(test::Slice(db, end - 12, 12), entry) << "0, 0 and the new track position";
  EXPECT_EQ(test::RecordAt(db, w.playlists[1].at), test::RecordAt(old.bytes, old.at.playlists[1]))
      << "other playlists are copied unchanged";
  test::ExpectLibgpodReads(db, {55, 56, 57, 58}, {55, 56, 57, 58});
}

// The desktop software's type 102 record is no index: carried over byte for byte. A sort index
// is told by its layout when its type is neither 52 nor 53.
TEST_F(InsertTrackTest, MasterRecordsThatAreNoIndexAreCarriedOver) {
  const auto old =
      BuildDatabase({.dataSetCount = 3,
                     .tracks = SimpleTracks(2),
                     .masterIndexes = {MasterIndex::Opaque, MasterIndex::Sort,
                                       MasterIndex::SortOfOtherType, MasterIndex::Jump},
                     .playlists = {{u"Mix", {2}}}});
  Install(old);
  ASSERT_TRUE(Insert());
  const auto db = Database();
  // One item, two sort entries and one jump entry; the opaque record adds nothing. The sum counts
  // twice below, because with three data sets the playlists are stored twice.
  constexpr std::uint32_t kGrowth = 120 + 4 + 4 + 12;
  EXPECT_EQ(db.size(), old.bytes.size() + kSongLength + 2 * kGrowth);
  test::ExpectLengthsAddUp(db);
  const auto w = test::Walk(db);
  const auto& master = w.playlists[0];
  ASSERT_EQ(master.strings.size(), 6u);
  EXPECT_EQ(test::RecordAt(db, master.strings[2]),
            test::RecordAt(old.bytes, old.at.playlistStrings[0][2]));
  // The index of another type must grow just like the type 52 one: three entries of 4 bytes after
  // the 72-byte header, the last of them at offset 80.
  for (std::size_t s : {3u, 4u}) {
    SCOPED_TRACE(s);
    EXPECT_EQ(U32At(db, master.strings[s] + 8), 72u + 12);
    EXPECT_EQ(U32At(db, master.strings[s] + 28), 3u);
    EXPECT_EQ(U32At(db, master.strings[s] + 80), 2u) << "the new track's position";
  }
  EXPECT_EQ(U32At(db, master.strings[5] + 8),
            U32At(old.bytes, old.at.playlistStrings[0][5] + 8) + 12);
  test::ExpectLibgpodReads(db, {1, 2, 3}, {1, 2, 3});
}

TEST_F(InsertTrackTest, SizesForEachDataSetCount) {
  for (int sets : {2, 3, 4}) {
    SCOPED_TRACE(sets);
    const auto old = BuildDatabase({.dataSetCount = sets,
                                    .tracks = SimpleTracks(2),
                                    .masterIndexes = {MasterIndex::Sort, MasterIndex::Sort},
                                    .playlists = {{u"Mix", {2}}},
                                    .albumItems = 1});
    Install(old);
    ASSERT_TRUE(Insert());
    const auto db = Database();
    const std::size_t growth = 120 + 2 * 4;
    // Two data sets add 464 + 128 = 592 bytes. Three add 464 + 256 = 720, as the second playlist
    // data set grows too. Four add 656 + 256 + 88 = 1000, with the longer track record and a new
    // album item.
    const std::size_t expected = sets == 2 ? old.bytes.size() + kSongLength + growth
                                 : sets == 3
                                     ? old.bytes.size() + kSongLength + 2 * growth
                                     : old.bytes.size() + kSongExtendedLength + 2 * growth + 88;
    EXPECT_EQ(db.size(), expected);
    EXPECT_EQ(U32At(db, 8), db.size()) << "header total length is the file length";
    EXPECT_EQ(U32At(db, 20), static_cast<std::uint32_t>(sets));
    test::ExpectLibgpodReads(db, {1, 2, 3}, {1, 2, 3});
  }
}

TEST_F(InsertTrackTest, SecondPlaylistDataSetIsRemadeFromTheFirst) {
  // The offset patched below steps over the headers of the data set (96), the playlist list (92),
  // the master playlist (108) and its first string (40) to reach the name's text, where 0x00580058
  // writes "XX" in UTF-16. Had the old copy been extended instead of remade, that name would
  // survive and the comparison would fail.
  auto old = BuildDatabase({.dataSetCount = 3, .tracks = SimpleTracks(2)});
  // The old copy differs from the first: its master playlist is renamed.
  test::SetU32(old.bytes, old.at.playlistCopy + 96 + 92 + 108 + 40, 0x00580058);
  Install(old);
  ASSERT_TRUE(Insert());
  const auto db = Database();
  const auto w = test::Walk(db);
  ASSERT_EQ(w.dataSets.size(), 3u);
  auto second = test::RecordAt(db, w.dataSets[1]);
  const auto third = test::RecordAt(db, w.dataSets[2]);
  EXPECT_EQ(U32At(second, 12), 3u);
  EXPECT_EQ(U32At(third, 12), 2u);
  // The type at offset 12 is the one field allowed to differ, so it is evened out before the whole
  // records are compared.
  test::SetU32(second, 12, 2);
  EXPECT_EQ(third, second) << "a byte copy but for the data set type";
  test::ExpectLibgpodReads(db, {1, 2, 3}, {1, 2, 3});
}

TEST_F(InsertTrackTest, AlbumListGainsAnItemForTheNewTrack) {
  const auto old = BuildDatabase({.dataSetCount = 4, .tracks = SimpleTracks(3), .albumItems = 2});
  Install(old);
  std::int32_t newId = 0;
  ASSERT_TRUE(Insert(&newId));
  ASSERT_EQ(newId, 4);
  const auto db = Database();
  const auto w = test::Walk(db);
  // The album list comes first in the file, so it keeps its offset and the builder's offsets for
  // it hold in the new image as well.
  EXPECT_EQ(w.dataSets[0], old.at.albumList);
  EXPECT_EQ(U32At(db, old.at.albumList + 8), U32At(old.bytes, old.at.albumList + 8) + 88);
  EXPECT_EQ(U32At(db, old.at.albumListHeader + 8), 3u);
  const std::size_t item = old.at.trackList;  // the album list ended where the track list began
  EXPECT_EQ(test::RecordAt(db, item), ToVector(itdb::BuildAlbumItem(4)));
  // The track list moves by exactly the one 88-byte album item put in front of it.
  EXPECT_EQ(w.trackList, old.at.trackList + 88);
  const std::size_t track = w.tracks.back();
  EXPECT_EQ(U32At(db, track + 4), 436u);
  EXPECT_EQ(U32At(db, track + 16), 4u);
  // The link between the two records: the album item was built with the new track's identifier, 4,
  // and the track has to refer to it by that same number.
  EXPECT_EQ(U32At(db, track + 288), 4u) << "album id of the new album item";
  EXPECT_EQ(test::U16At(db, track + 256), 1u);
  test::ExpectLibgpodReads(db, {1, 2, 3, 4}, {1, 2, 3, 4});
}

// Without any index in the master playlist, the playlist item is the only growth besides the track
// record.
TEST_F(InsertTrackTest, MasterPlaylistWithOnlyItsTwoStringsGrowsBy120) {
  const auto old = BuildDatabase({.dataSetCount = 2, .tracks = SimpleTracks(1)});
  Install(old);
  ASSERT_TRUE(Insert());
  const auto db = Database();
  EXPECT_EQ(db.size(), old.bytes.size() + kSongLength + 120);
  const auto w = test::Walk(db);
  EXPECT_EQ(U32At(db, w.playlists[0].at + 8), U32At(old.bytes, old.at.playlists[0] + 8) + 120);
  test::ExpectLibgpodReads(db, {1, 2}, {1, 2});
}

TEST_F(InsertTrackTest, NewIdentifierNeverRepeatsOne) {
  struct Case {
    std::vector<std::int32_t> ids;
    std::int32_t expected;
  };
  // The order of the identifiers matters, not only their values: the successor of the last one is
  // tried first, and the largest is consulted only if that successor is taken. For 6, 2, 5 the
  // successor 6 is in use, so the result is 6 + 1 = 7.
  const Case cases[] = {
      {{55, 56, 57}, 58},  // the last one's successor
      {{90, 3}, 4},        // not the largest: the successor is free
      {{6, 2, 5}, 7},      // the successor is taken: after the largest
      {{}, 1},             // an empty track list
      {{-2}, -1},          // identifiers are 32-bit patterns
  };
  for (const auto& c : cases) {
    std::vector<test::TrackShape> tracks;
    for (std::int32_t id : c.ids) tracks.push_back(test::SimpleTrack(id, u"T"));
    Install(BuildDatabase({.dataSetCount = 3, .tracks = tracks}));
    std::int32_t newId = 0;
    ASSERT_TRUE(Insert(&newId));
    EXPECT_EQ(newId, c.expected);
    const auto w = test::Walk(Database());
    ASSERT_EQ(w.tracks.size(), c.ids.size() + 1);
    EXPECT_EQ(static_cast<std::int32_t>(U32At(Database(), w.tracks.back() + 16)), c.expected);
    // The signed identifiers convert to unsigned by wrapping, so -2 becomes 0xFFFFFFFE, the
    // pattern stored in the file.
    std::vector<std::uint32_t> ids(c.ids.begin(), c.ids.end());
    ids.push_back(static_cast<std::uint32_t>(c.expected));
    test::ExpectLibgpodReads(Database(), ids, {ids.begin(), ids.end()});
  }
}

TEST_F(InsertTrackTest, WithoutAPlaceForTheIdentifierTheSameIsWritten) {
  Install(BuildDatabase({.tracks = SimpleTracks(2)}));
  ASSERT_TRUE(Insert(nullptr));
  const auto withoutId = Database();
  // The first call rewrote the file, so the same starting image has to be installed again. The
  // comparison covers every byte and so also requires that nothing in the output varies from one
  // call to the next.
  Install(BuildDatabase({.tracks = SimpleTracks(2)}));
  std::int32_t newId = 0;
  ASSERT_TRUE(Insert(&newId));
  EXPECT_EQ(Database(), withoutId);
}

TEST_F(InsertTrackTest, BackupHoldsTheDatabaseAsItWasBeforeTheCall) {
  const auto first = BuildDatabase({.tracks = SimpleTracks(1)});
  Install(first);
  ASSERT_TRUE(test::WriteText(test::DatabasePath(root) + u".bak", "an older backup"));
  ASSERT_TRUE(Insert());
  EXPECT_EQ(Backup(), first.bytes);
  // Taken between the two insertions: the second backup must equal this state, not the image first
  // installed.
  const auto second = Database();
  ASSERT_TRUE(Insert());
  EXPECT_EQ(Backup(), second) << "each rewrite replaces the backup";
  test::ExpectLibgpodReads(Database(), {1, 2, 3}, {1, 2, 3});
}

TEST_F(InsertTrackTest, RepeatedInsertionsKeepTheDatabaseReadable) {
  Install(BuildDatabase({.dataSetCount = 4,
                         .tracks = SimpleTracks(2),
                         .masterIndexes = {MasterIndex::Jump, MasterIndex::Sort},
                         .playlists = {{u"Mix", {1}}}}));
  // A title beyond ASCII, an empty one and a plain one, entered in this order as tracks 3, 4 and
  // 5.
  for (const char16_t* title : {u"Ünïcödé", u"", u"Third"}) ASSERT_TRUE(Insert(nullptr, title));
  const auto db = Database();
  test::ExpectLibgpodReads(db, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5});
  if (test::Gpod::Available()) {
    const auto parsed = test::Gpod::Parse(db);
    ASSERT_TRUE(parsed);
    // The literal is split because a hex escape takes in every hex digit after it, and the letters
    // c and d would be read as part of the escape.
    EXPECT_EQ(parsed->tracks[2].title,
              "\xC3\x9Cn\xC3\xAF"
              "c\xC3\xB6"
              "d\xC3\xA9");
    EXPECT_EQ(parsed->tracks[4].ipodPath, ":iPod_Control:Music:F23:AAAA.mp3");
    EXPECT_EQ(parsed->tracks[4].size, 4000u);
  }
  const auto w = test::Walk(db);
  // String 2 is the jump table, so the sort index is string 3. Its fifth entry, at 72 + 4 * 4 =
  // 88, holds position 4, the last track inserted.
  const std::size_t sortIndex = w.playlists[0].strings[3];
  EXPECT_EQ(U32At(db, sortIndex + 28), 5u);
  EXPECT_EQ(U32At(db, sortIndex + 72 + 4 * 4), 4u);
}

// A damaged database is never rewritten: false, and nothing on the device changes.
TEST_F(InsertTrackTest, DamagedDatabaseIsRefusedAndLeftAlone) {
  const auto base = BuildDatabase({.dataSetCount = 4,
                                   .tracks = SimpleTracks(3),
                                   .masterIndexes = {MasterIndex::Sort},
                                   .playlists = {{u"Mix", {1, 3}}},
                                   .albumItems = 1});
  // Offsets into the undamaged image. Each case damages its own copy, so they stay valid for the
  // first change made there.
  const auto& at = base.at;
  // Both helpers return a function that runs later, in the loop, so it captures the offset and
  // value by copy; references to the parameters would dangle by then.
  const auto set = [](std::size_t offset, std::uint32_t value) {
    return [=](ByteVector& b) { test::SetU32(b, offset, value); };
  };
  // The addition is unsigned and wraps, so a delta of -1 cast to unsigned lowers the field by one.
  const auto add = [](std::size_t offset, std::uint32_t delta) {
    return [=](ByteVector& b) { test::SetU32(b, offset, U32At(b, offset) + delta); };
  };
  struct Case {
    const char* what;
    std::function<void(ByteVector&)> damage;
  };
  const Case cases[] = {
      {"header total length one too many", add(8, 1)},
      {"header total length one too few", add(8, static_cast<std::uint32_t>(-1))},
      {"one data set", set(20, 1)},
      {"later kind", set(20, 5)},
      {"album list data set tag", set(at.albumList, 0)},
      {"album list tag", set(at.albumListHeader, 0)},
      {"track list data set tag", set(at.trackList, 0)},
      {"track list tag", set(at.trackListHeader, 0)},
      {"track tag", set(at.tracks[2], 0)},
      {"track string tag", set(at.trackStrings[1][0], 0)},
      {"playlist list tag", set(at.playlistListHeader, 0)},
      {"playlist tag", set(at.playlists[1], 0)},
      {"item tag", set(at.playlistItems[0][1], 0)},
      {"item data tag", set(at.playlistItems[1][1] + 76, 0)},
      {"second playlist data set tag", set(at.playlistCopy, 0)},
      {"track count one too many", add(at.trackListHeader + 8, 1)},
      {"track count one too few", add(at.trackListHeader + 8, static_cast<std::uint32_t>(-1))},
      {"track string count one too many", add(at.tracks[0] + 12, 1)},
      {"item count one too many", add(at.playlists[0] + 16, 1)},
      {"playlist count one too many", add(at.playlistListHeader + 8, 1)},
      {"no playlist at all", set(at.playlistListHeader + 8, 0)},
      {"master playlist with one string record", set(at.playlists[0] + 12, 1)},
      {"track past the end of the image", set(at.tracks[1] + 8, 0x7FFFFFF0)},
      {"sort index shorter than its header", set(at.playlistStrings[0][2] + 8, 40)},
      {"string record shorter than its fields", set(at.trackStrings[0][0] + 8, 8)},
      {"data set header past its length", set(at.trackList + 4, 0x100000)},
      {"truncated", [](ByteVector& b) { b.resize(b.size() - 1); }},
      {"shorter than a header", [](ByteVector& b) { b.resize(23); }},
      {"empty", [](ByteVector& b) { b.clear(); }},
      {"album item tag",
       [&](ByteVector& b) {
         // The first album item follows the list header, whose length is stored at offset 4 of
         // that header.
         test::SetU32(b, at.albumListHeader + U32At(b, at.albumListHeader + 4), 0);
       }},
      {"second playlist data set counting a playlist too many",
       [&](ByteVector& b) {
         const std::size_t list = at.playlistCopy + U32At(b, at.playlistCopy + 4);
         test::SetU32(b, list + 8, U32At(b, list + 8) + 1);
       }},
      {"track list in a data set of a type no reader knows", set(at.trackList + 12, 0x100001)},
      {"bytes after the album items, where the new one would go",
       [&](ByteVector& b) {
         // The data set's length and the file's length are both raised by the 8 inserted bytes, so
         // every length still adds up and only the gap behind the last album item gives the damage
         // away.
         const std::size_t tracks = at.trackList;
         b.insert(b.begin() + static_cast<std::ptrdiff_t>(tracks), 8, std::byte{0});
         test::SetU32(b, at.albumList + 8, U32At(b, at.albumList + 8) + 8);
         test::SetU32(b, 8, static_cast<std::uint32_t>(b.size()));
       }},
      {"album list last, as some writers put it",
       [&](ByteVector& b) {
         // The data sets trade places without changing size, so no length field needs patching:
         // the image is consistent and is refused for its order alone.
         const std::size_t album = at.albumList, tracks = at.trackList;
         b = Concat({test::Slice(b, 0, album), test::Slice(b, tracks, b.size() - tracks),
                     test::Slice(b, album, tracks - album)});
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto bytes = base.bytes;
    c.damage(bytes);
    Install(bytes);
    ASSERT_TRUE(test::WriteText(test::DatabasePath(root) + u".bak", "the old backup"));
    // A start value other than 0 shows that a refused call does write the identifier, instead of
    // leaving the caller's old value there.
    std::int32_t newId = -5;
    EXPECT_FALSE(Insert(&newId));
    EXPECT_EQ(newId, 0) << "no identifier can be chosen";
    EXPECT_EQ(Database(), bytes);
    // A refusal must come before the backup step, or the last good backup would be replaced by the
    // damaged image.
    EXPECT_EQ(Backup(), test::Bytes("the old backup"));
  }
}

// Not a damaged image this time: the refusal applies to a database just as libgpod writes it, and
// the file must come through unchanged.
TEST_F(InsertTrackTest, DatabaseWrittenByLibgpodIsNeverRewritten) {
  if (!test::Gpod::Available()) GTEST_SKIP() << "libgpod peer not built";
  const auto written = test::Gpod::Write({{"Song", ":iPod_Control:Music:F00:AAAA.mp3", 1}});
  ASSERT_TRUE(written);
  Install(*written);
  EXPECT_FALSE(Insert());
  EXPECT_EQ(Database(), *written);
}

}  // namespace
}  // namespace halyard
