#include "itdb/sort_index.h"

#include <gtest/gtest.h>

#include <vector>

#include "itdb/track_fields.h"

namespace halyard::itdb {
namespace {

namespace sort = fields::sort_type;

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
      {sort::kTitle, {1, 4, 3, 2, 0, 5}},
      // Album, then disc, then track number.
      {sort::kAlbum, {3, 2, 1, 0, 4, 5}},
      // Artist, then album, disc, track.
      {sort::kArtist, {1, 0, 4, 3, 2, 5}},
      // Genre, then artist, album, disc, track.
      {sort::kGenre, {1, 0, 4, 3, 2, 5}},
      // Composer, then album, disc, track; the tracks without one after the others, by album.
      {sort::kComposer, {3, 2, 0, 1, 4, 5}},
      // An order this library does not know keeps the track list's.
      {0x1D, {0, 1, 2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SortOrder(c.sortType, kTracks), c.expected) << "sort type " << c.sortType;
  }
}

TEST(SortOrder, FilesTitlesAsTheDeviceSoftwareDoes) {
  // Punctuation and accents do not count, then the whole text does; digits (and texts without a
  // letter or digit) after letters; no title last.
  const std::vector<std::u16string> titles = {
      u"99 Luftballons", u"",          u"\"Zebra\"", u"(Live) beta", u"alpha",  u"...",  u"Beta",
      u"On'n'On",        u"One Thing", u"Rocambole", u"Rêverie",     u"Disco.", u"Disco"};
  std::vector<SortKeys> tracks;
  for (const auto& title : titles) tracks.push_back(SortKeys{title, {}, {}, {}, {}, 0, 0});
  EXPECT_EQ(SortOrder(sort::kTitle, tracks),
            (std::vector<std::uint32_t>{4, 6, 12, 11, 3, 8, 7, 10, 9, 2, 5, 0, 1}));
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
  const auto order = SortOrder(sort::kTitle, kTracks);
  const auto entries = JumpEntries(sort::kTitle, kTracks, order);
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
    EXPECT_EQ(fields::track::HeaderLengthForVersion(version), length) << version;
  }
}

}  // namespace
}  // namespace halyard::itdb
