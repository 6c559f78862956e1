#include "itdb/sort_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "itdb/database_model.h"
#include "itdb/extended_writer.h"
#include "itdb/layout.h"
#include "itdb/real_indexes.h"
#include "support/test_data.h"
#include "text/utf8.h"

namespace halyard::itdb {
namespace {

// Positions 0..5; the texts differ in case where the order must ignore it.
const std::vector<SortKeys> kTracks = {
    // title      album      artist    genre    composer  disc track
    {u"delta", u"Blue", u"abba", u"Pop", u"Zed", 1, 2},       // 0
    {u"Alpha", u"blue", u"ABBA", u"pop", u"", 1, 1},          // 1
    {u"charlie", u"Amber", u"Queen", u"Rock", u"Ann", 2, 1},  // 2
    {u"Bravo", u"Amber", u"queen", u"Rock", u"ann", 1, 9},    // 3
    {u"alpha", u"blue", u"Abba", u"Pop", u"", 2, 1},          // 4
    {u"", u"", u"", u"", u"", 0, 0},                          // 5: no texts at all
};

TEST(SortOrder, EachOrderWithItsTies) {
  struct Case {
    std::uint32_t sortType;
    std::vector<std::uint32_t> expected;
  };
  const Case cases[] = {
      // Equal titles ignoring case keep their track-list order (1 before 4); no title comes
      // last.
      {sort_type::kTitle, {1, 4, 3, 2, 0, 5}},
      // Album, then disc, then track number.
      {sort_type::kAlbum, {3, 2, 1, 0, 4, 5}},
      // Artist, then album, disc, track.
      {sort_type::kArtist, {1, 0, 4, 3, 2, 5}},
      // Genre, then artist, album, disc, track.
      {sort_type::kGenre, {1, 0, 4, 3, 2, 5}},
      // Composer, then album, disc, track; the tracks without one after the others, by album.
      {sort_type::kComposer, {3, 2, 0, 1, 4, 5}},
      // An order this library does not know keeps the track list's.
      {0x1D, {0, 1, 2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SortOrder(c.sortType, kTracks), c.expected) << "sort type " << c.sortType;
  }
}

TEST(Collation, FilesTextsAsTheDeviceSoftwareDoes) {
  // Pairs in the order the desktop software wrote them into real databases' indexes.
  struct Case {
    std::u16string before, after;
    DigitOrder digits;
  };
  const Case cases[] = {
      {u"5 Minutes Alone", u"100 Ways To Hate", DigitOrder::ByValue},
      {u"100 Ways To Hate", u"742617000027", DigitOrder::ByValue},
      {u"121", u"25 to 5", DigitOrder::OneByOne},
      {u"2009-EPs Collection", u"78 'til 79", DigitOrder::OneByOne},
      // A space before punctuation, punctuation before letters and digits.
      {u"Never Ending", u"Never... Again", DigitOrder::ByValue},
      {u"Baby Stones", u"Baby, Can I Walk You Home?", DigitOrder::ByValue},
      {u"la.Pkche - Flying Pops", u"L'amour - Rouge Rouge", DigitOrder::ByValue},
      {u"S.O.S.", u"Sally's Revolution Blues", DigitOrder::ByValue},
      {u"Field of Glass (EP)", u"Field of Glass BBC", DigitOrder::ByValue},
      {u"Tape No. 2", u"Tape No.5", DigitOrder::ByValue},
      {u"Don\u00B4t Call Me Gone", u"Don't Cale Me Gone", DigitOrder::ByValue},
      // Leading punctuation does not count; what follows the letters does.
      {u"(Instructions)", u"intermission", DigitOrder::ByValue},
      {u"Interview Pt2", u"(Interview)", DigitOrder::ByValue},
      {u"Interview", u"Interview Pt1", DigitOrder::ByValue},
      // Apostrophes and hyphens count last, the text without them first.
      {u"Dont Let Him", u"Don't Let Him", DigitOrder::ByValue},
      {u"Secondhand Furniture", u"Second-Hand Furniture", DigitOrder::ByValue},
      {u"Second-Hand Furniture", u"Secondhand Furniture!", DigitOrder::ByValue},
      // Accents only between texts alike without them.
      {u"Reverie", u"R\u00EAverie", DigitOrder::ByValue},
      {u"R\u00EAverie", u"Reveries", DigitOrder::ByValue},
      // Letters, then digits, then texts with neither, then none at all.
      {u"Zwing Ting", u"107", DigitOrder::ByValue},
      {u"8  Pictures", u"...", DigitOrder::OneByOne},
      {u"!?", u"", DigitOrder::ByValue},
  };
  for (const Case& c : cases) {
    EXPECT_LT(CompareFiled(c.before, c.after, c.digits), 0)
        << ToUtf8(c.before) << " | " << ToUtf8(c.after);
    EXPECT_GT(CompareFiled(c.after, c.before, c.digits), 0);
  }
  // Letter case does not count.
  EXPECT_EQ(CompareFiled(u"I Need Two Heads", u"i need two heads", DigitOrder::ByValue), 0);
  EXPECT_EQ(CompareFiled(u"Ashes Of The Wake", u"Ashes of the Wake", DigitOrder::OneByOne), 0);
}

// Texts compare without their keys being built, and must compare exactly as the keys do.
TEST(Collation, ComparesAsTheFilingKeys) {
  std::vector<std::u16string> texts = {
      u"",       u"a",   u"A",       u"ab",  u"a b", u"a-b",   u"a'b",  u"ab-",
      u"\u00E9", u"e",   u"E\u00E9", u"5",   u"05",  u"005 a", u"10",   u"9",
      u"a10",    u"a9",  u"a 0",     u"a00", u"...", u"(a)",   u"-",    u"'x",
      u"x.y",    u"x y", u"0",       u"00",  u"1a",  u"a1b2",  u"a12b", u"\u00FF",
  };
  // And texts drawn from the units that file differently: letters with and without accents,
  // digits, zeros, spaces, soft and other punctuation.
  const std::u16string units = u"aAe\u00E9 0129-'.(";
  std::uint32_t state = 12345;
  for (int i = 0; i < 200; ++i) {
    std::u16string text;
    state = state * 1103515245u + 12345u;
    const std::uint32_t length = (state >> 16) % 7;
    for (std::uint32_t k = 0; k < length; ++k) {
      state = state * 1103515245u + 12345u;
      text += units[(state >> 16) % units.size()];
    }
    texts.push_back(std::move(text));
  }
  const auto sign = [](int value) { return (value > 0) - (value < 0); };
  for (const DigitOrder digits : {DigitOrder::ByValue, DigitOrder::OneByOne}) {
    for (const std::u16string& a : texts) {
      for (const std::u16string& b : texts) {
        const auto x = FilingKey(a, digits);
        const auto y = FilingKey(b, digits);
        // An empty text (an empty key) files last.
        const int expected = x.empty() || y.empty()
                                 ? static_cast<int>(x.empty()) - static_cast<int>(y.empty())
                                 : (x < y ? -1 : (y < x ? 1 : 0));
        ASSERT_EQ(sign(CompareFiled(a, b, digits)), expected)
            << ToUtf8(a) << " | " << ToUtf8(b) << " digits " << static_cast<int>(digits);
      }
    }
  }
}

TEST(SortOrder, TiesOfTitlesAndOfTracksWithoutAnAlbum) {
  const std::vector<SortKeys> tracks = {
      // title          album          artist
      {u"Laid to Rest", u"Ashes", u"Lamb of God", {}, {}, 1, 1},  // 0
      {u"Laid to Rest", u"", u"All Shall Perish", {}, {}, 0, 0},  // 1
      {u"Zebra", u"", u"Born of Osiris", {}, {}, 0, 0},           // 2
      {u"Abstract", u"", u"Born of Osiris", {}, {}, 0, 0},        // 3
      {u"When", u"", u"All Shall Perish", {}, {}, 0, 0},          // 4
  };
  // Equal titles by artist before album.
  EXPECT_EQ(SortOrder(sort_type::kTitle, tracks), (std::vector<std::uint32_t>{3, 1, 0, 4, 2}));
  // The tracks without an album by artist, then title.
  EXPECT_EQ(SortOrder(sort_type::kAlbum, tracks), (std::vector<std::uint32_t>{0, 1, 4, 3, 2}));
  // Not so the composer index's tracks without album and composer: by title.
  EXPECT_EQ(SortOrder(sort_type::kComposer, tracks), (std::vector<std::uint32_t>{0, 3, 1, 4, 2}));
}

TEST(SortOrder, NumbersCompareAsTheDatabasesOwnIndexesDo) {
  const std::vector<SortKeys> tracks = {
      {u"8 Pictures", {}, {}, {}, {}, 0, 0},  // 0
      {u"121", {}, {}, {}, {}, 0, 0},         // 1
      {u"Alpha", {}, {}, {}, {}, 0, 0},       // 2
      {u"25 to 5", {}, {}, {}, {}, 0, 0},     // 3
  };
  EXPECT_EQ(SortOrder(sort_type::kTitle, tracks), (std::vector<std::uint32_t>{2, 0, 3, 1}));
  EXPECT_EQ(SortOrder(sort_type::kTitle, tracks, DigitOrder::OneByOne),
            (std::vector<std::uint32_t>{2, 1, 3, 0}));

  const HeldIndex oneByOne[] = {{sort_type::kTitle, {2, 1, 3, 0}}};
  const HeldIndex byValue[] = {{sort_type::kTitle, {2, 0, 3, 1}}};
  // An index that says nothing of numbers, or one of an order this library does not know.
  const HeldIndex silent[] = {{sort_type::kTitle, {2, 1}}, {0x1D, {1, 3, 0}}};
  EXPECT_EQ(OrdersLike(tracks, oneByOne).digits(), DigitOrder::OneByOne);
  EXPECT_EQ(OrdersLike(tracks, byValue).digits(), DigitOrder::ByValue);
  EXPECT_EQ(OrdersLike(tracks, silent).digits(), DigitOrder::ByValue);
  // Positions past the track list tell nothing.
  const HeldIndex stale[] = {{sort_type::kTitle, {2, 1, 9, 3, 0}}};
  EXPECT_EQ(OrdersLike(tracks, stale).digits(), DigitOrder::OneByOne);
}

// Naming a track whose keys changed only decides sooner: in every order of two indexes over
// texts that tell the two ways apart, whichever track is named.
TEST(SortOrder, ASuspectTrackChangesNoDigitOrder) {
  const std::vector<SortKeys> tracks = {
      {u"3", u"Album 10", {}, {}, {}, 0, 0},    // 0
      {u"10", u"Album 9", {}, {}, {}, 0, 0},    // 1
      {u"20", u"Album 100", {}, {}, {}, 0, 0},  // 2
      {u"100", u"Album 25", {}, {}, {}, 0, 0},  // 3
      {u"11", u"Album 8", {}, {}, {}, 0, 0},    // 4
      {u"5", u"Album 8", {}, {}, {}, 0, 0},     // 5
  };
  std::vector<std::uint32_t> order = {0, 1, 2, 3, 4, 5};
  do {
    std::vector<std::uint32_t> albums(order.rbegin(), order.rend());
    std::rotate(albums.begin(), albums.begin() + 2, albums.end());
    const HeldIndex indexes[] = {{sort_type::kTitle, order}, {sort_type::kAlbum, albums}};
    const DigitOrder expected = DigitsLike(tracks, indexes);
    for (std::uint32_t suspect = 0; suspect < tracks.size(); ++suspect) {
      ASSERT_EQ(DigitsLike(tracks, indexes, suspect), expected)
          << "suspect " << suspect << " in order " << ::testing::PrintToString(order);
    }
  } while (std::next_permutation(order.begin(), order.end()));
}

// Every index of every real database the desktop software wrote is in our order: each track
// files before the next or ties with it, numbers compared as that database's indexes do.
TEST(SortOrder, RealDatabasesIndexesAreInOurOrder) {
  const auto files = test::RealWorldFiles("databases");
  if (files.empty()) GTEST_SKIP() << "no real-world databases beside the checkout";
  for (const auto& path : files) {
    if (test::IndexedByAnotherProgram(path)) continue;
    SCOPED_TRACE(path);
    const auto database = model::ParseDatabase(test::FileBytes(path));
    ASSERT_TRUE(database.has_value());
    const model::Record* trackList = model::TrackList(*database);
    if (trackList == nullptr) continue;
    const TrackSortKeys trackKeys(trackList->children);
    const std::span<const SortKeys> keys = trackKeys.keys();
    for (const model::Record& dataSet : database->root.children) {
      const model::Record* list = model::ListOf(dataSet);
      if (list == nullptr || list->tag() != FourCc("mhlp", ByteOrder::LittleEndian)) continue;
      for (const model::Record& playlist : list->children) {
        if (!model::IsMaster(playlist)) continue;
        std::vector<HeldIndex> held;
        for (const model::Record& string : model::PlaylistStrings(playlist)) {
          if (model::StringType(string) != mhod::kTypeSortIndex) continue;
          HeldIndex index{string.U32(mhod::kSortType).value_or(0), {}};
          const auto count = string.U32(mhod::kEntryCount).value_or(0);
          for (std::uint32_t i = 0; i < count; ++i) {
            const auto position = string.U32(mhod::kSortEntries + 4 * i);
            ASSERT_TRUE(position && *position < keys.size());
            index.order.push_back(*position);
          }
          if (IsKnownSortType(index.sortType)) held.push_back(std::move(index));
        }
        const DigitOrder digits = OrdersLike(keys, held).digits();
        for (const HeldIndex& index : held) {
          for (std::size_t i = 1; i < index.order.size(); ++i) {
            const SortKeys& a = keys[index.order[i - 1]];
            const SortKeys& b = keys[index.order[i]];
            EXPECT_LE(CompareTracks(index.sortType, a, b, digits), 0)
                << "sort type " << index.sortType << " place " << i << ": "
                << ToUtf8(PrimaryText(index.sortType, a)) << " | "
                << ToUtf8(PrimaryText(index.sortType, b));
          }
        }
      }
    }
  }
}

TEST(SortOrder, ComparesLettersOfEveryCaseAlike) {
  EXPECT_EQ(CompareIgnoringCase(u"ÉCOLE", u"école"), 0);
  EXPECT_EQ(CompareIgnoringCase(u"ŁÓDŹ", u"łódź"), 0);
  EXPECT_EQ(CompareIgnoringCase(u"ΑΒΓ", u"αβγ"), 0);
  EXPECT_EQ(CompareIgnoringCase(u"МОСКВА", u"москва"), 0);
  EXPECT_LT(CompareIgnoringCase(u"abc", u"ABD"), 0);
  EXPECT_LT(CompareIgnoringCase(u"ab", u"ABC"), 0);
  EXPECT_GT(CompareIgnoringCase(u"b", u"A"), 0);
  // Not letters of one pair: × is no capital of ÷.
  EXPECT_NE(CompareIgnoringCase(u"×", u"÷"), 0);
}

TEST(JumpTable, LettersAndTheirRuns) {
  struct Case {
    std::u16string text;
    char16_t letter;
  };
  const Case letters[] = {
      {u"abba", u'A'},  {u"(Live) beta", u'L'}, {u"...zebra", u'Z'}, {u"99 Luftballons", u'0'},
      {u"", 0},         {u"!?", u'0'},          {u"élan", u'É'},     {u"łódź", u'Ł'},
      {u"σοφία", u'Σ'}, {u"я", u'Я'},
  };
  for (const Case& c : letters) EXPECT_EQ(JumpLetter(c.text), c.letter);

  // Over the title order 1, 4, 3, 2, 0, 5: Alpha, alpha (A), Bravo (B), charlie (C), delta (D),
  // and the track without a title (0).
  const auto order = SortOrder(sort_type::kTitle, kTracks);
  const auto entries = JumpEntries(sort_type::kTitle, kTracks, order);
  const std::vector<std::tuple<char16_t, std::uint32_t, std::uint32_t>> expected = {
      {u'A', 0, 2}, {u'B', 2, 1}, {u'C', 3, 1}, {u'D', 4, 1}, {0, 5, 1}};
  ASSERT_EQ(entries.size(), expected.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].letter, std::get<0>(expected[i])) << i;
    EXPECT_EQ(entries[i].start, std::get<1>(expected[i])) << i;
    EXPECT_EQ(entries[i].count, std::get<2>(expected[i])) << i;
  }
}

TEST(TrackHeader, LengthFollowsTheDatabaseVersion) {
  const std::pair<std::uint32_t, std::uint32_t> cases[] = {
      {0x01, 156}, {0x0B, 156}, {0x0C, 244}, {0x12, 244}, {0x13, 328},
      {0x14, 388}, {0x2A, 388}, {0x2B, 584}, {0x4F, 584}, {0x75, 624}};
  for (const auto& [version, length] : cases) {
    EXPECT_EQ(mhit::HeaderLengthForVersion(version), length) << version;
  }
}

}  // namespace
}  // namespace halyard::itdb
