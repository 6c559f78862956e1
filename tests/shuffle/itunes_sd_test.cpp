// The shuffle's iTunesSD in both forms: the real files read and are written back byte for byte
// from what was read, the fields land where the firmware reads them, and cut or bent files do
// not read.
#include "shuffle/itunes_sd.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_data.h"
#include "text/utf8.h"

namespace halyard::shuffle {
namespace {

using Bytes = std::vector<std::byte>;

// Assembles a little-endian number: byte i is shifted up by 8 * i, so the bytes 01 00 01 02 give
// 0x02010001. There is no bounds check; the caller keeps at + width inside the file and width at 8
// or less.
std::uint64_t Le(const Bytes& file, std::size_t at, std::size_t width) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < width; ++i)
    value |= std::to_integer<std::uint64_t>(file[at + i]) << (8 * i);
  return value;
}
// The big-endian counterpart: what has been read so far moves up one byte before the next is
// added, so 00 02 2E gives 0x22E, which is 558.
std::uint64_t Be(const Bytes& file, std::size_t at, std::size_t width) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < width; ++i)
    value = value << 8 | std::to_integer<std::uint64_t>(file[at + i]);
  return value;
}

// What one sample must read as. firstPath is null for a sample without tracks, and devicesOwn
// decides whether the shuffle flag is checked on its tracks.
struct RealFile {
  const char* name;
  SdFormat format;
  std::size_t tracks, playlists;
  const char* firstPath;
  bool devicesOwn;
};

// The device's own software wrote the first three; the other two come from other tools.
constexpr RealFile kRealFiles[] = {
    {"raleigh-2024-07-25_iTunesSD", SdFormat::First, 59, 0, "/iPod_Control/Music/F02/PCQT.mp3",
     true},
    {"orgz-shuffle2g-itunes.itunessd", SdFormat::First, 21, 0, "/iPod_Control/Music/F02/RLED.m4a",
     true},
    {"raleigh-2016-12-24_iTunesSD-3rdgen", SdFormat::Second, 525, 2,
     "/iPod_Control/Music/F02/JHVL.m4a", true},
    {"ipodshuffle-iTunesSD", SdFormat::Second, 13, 4, "/iPod_Control/Music/F01/CWDY.mp3", false},
    {"shuffle4-iTunesSD", SdFormat::Second, 0, 0, nullptr, false},
};

// The writer gets nothing but the parsed content and the detected form, so a byte difference means
// that reading lost something or writing lays it out differently. An absent sample ends the whole
// test, not just its own row, because GTEST_SKIP returns from the test body.
TEST(ItunesSd, RealFilesReadAndTheDevicesOwnAreWrittenBackByteForByte) {
  for (const RealFile& real : kRealFiles) {
    SCOPED_TRACE(real.name);
    const std::string path = test::RealWorldPath(std::string("shuffle/") + real.name);
    if (path.empty()) GTEST_SKIP() << "no realworld folder";
    const Bytes file = test::FileBytes(path);
    ASSERT_FALSE(file.empty());
    const auto read = ReadItunesSd(file);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->format, real.format);
    ASSERT_EQ(read->content.tracks.size(), real.tracks);
    EXPECT_EQ(read->content.playlists.size(), real.playlists);
    // Guards tracks[0], which does not exist in the sample with an empty track list.
    if (real.firstPath != nullptr) {
      EXPECT_EQ(ToUtf8(read->content.tracks[0].path), real.firstPath);
    }
    // The device's own software sets the flag on every ordinary track, in both forms.
    for (const SdTrack& track : read->content.tracks) {
      if (real.devicesOwn) {
        EXPECT_TRUE(track.playInShuffle);
      }
    }
    const auto written = WriteItunesSd(read->content, read->format);
    ASSERT_TRUE(written.has_value());
    if (real.tracks == 0) {
      // That tool leaves out the empty track list; the writer always has one.
      EXPECT_EQ(ReadItunesSd(*written)->content, read->content);
      continue;
    }
    // The 13-track sample gets here too, although its devicesOwn is false; just the row without
    // tracks leaves the loop earlier.
    EXPECT_EQ(*written, file);
  }
}

// Ties the playlists to the track flags: the audiobook list names places 11 and 12, and track 11
// must carry the audiobook flag itself. Track 8 stands for an ordinary track with neither flag.
TEST(ItunesSd, RealSecondFormCountsPlaylistsByKind) {
  const std::string path = test::RealWorldPath("shuffle/ipodshuffle-iTunesSD");
  if (path.empty()) GTEST_SKIP() << "no realworld folder";
  const auto read = ReadItunesSd(test::FileBytes(path));
  ASSERT_TRUE(read.has_value());
  const auto& playlists = read->content.playlists;
  ASSERT_EQ(playlists.size(), 4u);
  EXPECT_EQ(playlists[0].type, sd_playlist_type::kMaster);
  EXPECT_EQ(playlists[0].id, 0u);
  EXPECT_EQ(playlists[1].type, sd_playlist_type::kPodcasts);
  EXPECT_EQ(playlists[3].type, sd_playlist_type::kAudiobooks);
  EXPECT_EQ(playlists[3].tracks, (std::vector<std::uint32_t>{11, 12}));
  EXPECT_TRUE(read->content.tracks[11].audiobook);
  EXPECT_TRUE(read->content.tracks[1].podcast);
  EXPECT_FALSE(read->content.tracks[8].podcast || read->content.tracks[8].audiobook);
}

// Fills in the path alone. The other fields keep the defaults of SdTrack, so a test sets just
// those it is about.
SdTrack Track(std::u16string path) {
  SdTrack track;
  track.path = std::move(path);
  return track;
}

// Pins the first form by absolute offsets instead of by reading back, since a reader and writer
// that shared a wrong offset would still agree with each other. The track under test is the second
// one, so a wrong record length shows as well.
TEST(ItunesSd, FirstFormPutsEachFieldWhereTheFirmwareReadsIt) {
  SdTrack track = Track(u"/iPod_Control/Music/F00/\u00C9T\u00C9.m4a");
  track.startMs = 2560;
  track.stopMs = 512 * 256;
  track.volume = 255;
  track.fileType = sd_file_type::kAac;
  track.playInShuffle = false;
  track.rememberPosition = true;
  const auto file = WriteItunesSd({{Track(u"/a.mp3"), track}, {}}, SdFormat::First);
  ASSERT_TRUE(file.has_value());
  ASSERT_EQ(file->size(), 18u + 2 * 558);
  EXPECT_EQ(Be(*file, 0, 3), 2u);
  EXPECT_EQ(Be(*file, 3, 3), 0x010800u);
  EXPECT_EQ(Be(*file, 6, 3), 18u);
  // The second record starts after the 18-byte header and one 558-byte record, at 576.
  const std::size_t base = 18 + 558;
  EXPECT_EQ(Be(*file, base, 3), 558u);
  EXPECT_EQ(Be(*file, base + 3, 3), 0x5AA501u);
  // Times are stored in steps of 256 ms: the start of 2560 ms becomes 10, and the stop of 512 *
  // 256 ms becomes 512 in the check below.
  EXPECT_EQ(Be(*file, base + 6, 3), 10u);
  EXPECT_EQ(Be(*file, base + 0xF, 3), 512u);
  EXPECT_EQ(Be(*file, base + 0x18, 3), 200u);
  EXPECT_EQ(Be(*file, base + 0x1B, 3), 2u);
  EXPECT_EQ(Be(*file, base + 0x1E, 3), 0x200u);
  // The 24 units of "/iPod_Control/Music/F00/" come before the accented letter, which puts it 48
  // bytes into the path field. In big-endian order the same two bytes would read here as 0xC900.
  EXPECT_EQ(Le(*file, base + 0x21 + 2 * 24, 2), 0xC9u);  // UTF-16LE inside the big-endian file
  EXPECT_EQ(std::to_integer<int>((*file)[base + 0x22B]), 0);
  EXPECT_EQ(std::to_integer<int>((*file)[base + 0x22C]), 1);
  EXPECT_EQ(Be(*file, 18 + 0x18, 3), 0u);  // no adjustment: 0, as the device's software writes
  const auto read = ReadItunesSd(*file);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->content.tracks[1].path, track.path);
  EXPECT_FALSE(read->content.tracks[1].playInShuffle);
}

// Checks the second form by following its own offsets from the header to the track and playlist
// tables and on to single records, then reads the file back. The tracks differ in database id and
// track number, so a record taken from the wrong place is noticed.
TEST(ItunesSd, SecondFormCountsPlainTracksAndPlaylistKindsAndReadsBack) {
  SdContent content;
  for (int i = 0; i < 4; ++i) {
    SdTrack track =
        Track(u"/iPod_Control/Music/F01/T" + std::u16string(1, char16_t(u'0' + i)) + u".mp3");
    track.dbId = 0x1122334455667700ull + static_cast<std::uint64_t>(i);
    track.trackNumber = static_cast<std::uint16_t>(i + 1);
    track.albumId = 40;
    track.sampleCount = 123456;
    track.volume = -20;
    content.tracks.push_back(track);
  }
  // Track 3 is the one podcast and track 2 the one left out of shuffling. The podcast lowers the
  // plain track count from 4 to 3, while the shuffle flag has no effect on that count.
  content.tracks[3].podcast = true;
  content.tracks[2].playInShuffle = false;
  content.playlists = {{sd_playlist_type::kMaster, 0, {0, 1, 2, 3}},
                       {sd_playlist_type::kNormal, 77, {2, 0}},
                       {sd_playlist_type::kPodcasts, 78, {3}}};
  const auto file = WriteItunesSd(content, SdFormat::Second);
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(Le(*file, 4, 4), 0x02010001u);
  EXPECT_EQ(Le(*file, 0x0C, 4), 4u);
  EXPECT_EQ(Le(*file, 0x10, 4), 3u);
  EXPECT_EQ(std::to_integer<int>((*file)[0x1D]), 1);
  EXPECT_EQ(Le(*file, 0x20, 4), 3u);  // the podcast not counted
  EXPECT_EQ(Le(*file, 0x24, 4), 0x40u);
  // The track table takes 20 bytes and then a 4-byte offset for each track: 20 + 4 * 4 = 36.
  EXPECT_EQ(Le(*file, 0x40 + 4, 4), 20u + 16);
  // Entry 2 of the offset table, at 0x40 + 0x14 + 8 = 0x5C, leads to the third track, the one with
  // database id ending in 02 and track number 3.
  const auto rths = static_cast<std::size_t>(Le(*file, 0x40 + 0x14 + 4 * 2, 4));
  EXPECT_EQ(Le(*file, rths + 4, 4), 0x174u);
  EXPECT_EQ(std::to_integer<int>((*file)[rths + 0x11C]), 0);
  // A negative volume is kept in two's complement: -20 reads as 0xFFFFFFEC.
  EXPECT_EQ(Le(*file, rths + 0x10, 4), static_cast<std::uint32_t>(-20));
  EXPECT_EQ(Le(*file, rths + 0x148, 8), 0x1122334455667702ull);
  EXPECT_EQ(Le(*file, rths + 0x13C, 2), 3u);
  const auto hphs = static_cast<std::size_t>(Le(*file, 0x28, 4));
  // Here the fixed part is 0x44 bytes, followed by three 4-byte playlist offsets, 80 bytes in all.
  EXPECT_EQ(Le(*file, hphs + 4, 4), 0x44u + 12);
  // (first place, count) for normal lists, audiobooks, podcasts, then two unused.
  const std::uint64_t pairs[][2] = {
      {1, 1}, {0xFFFFFFFF, 0}, {2, 1}, {0xFFFFFFFF, 0}, {0xFFFFFFFF, 0}};
  // The pairs start 12 bytes into the table and take 8 bytes apiece. The master list at place 0
  // appears in none of them; the normal list is at place 1 and the podcast list at place 2. A kind
  // without a list has 0xFFFFFFFF as its first place and a count of 0.
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(Le(*file, hphs + 12 + 8 * i, 4), pairs[i][0]) << i;
    EXPECT_EQ(Le(*file, hphs + 16 + 8 * i, 4), pairs[i][1]) << i;
  }
  const auto podcasts = static_cast<std::size_t>(Le(*file, hphs + 0x44 + 8, 4));
  EXPECT_EQ(Le(*file, podcasts + 0x0C, 4), 0u);
  EXPECT_EQ(Le(*file, podcasts + 0x18, 4), 3u);
  // A playlist's track places start at 0x2C, and the podcast list holds just place 3.
  EXPECT_EQ(Le(*file, podcasts + 0x2C, 4), 3u);
  const auto read = ReadItunesSd(*file);
  ASSERT_TRUE(read.has_value());
  // Compares the whole content, which also covers fields not checked by offset above, such as the
  // album id and sample count.
  EXPECT_EQ(read->content, content);
}

TEST(ItunesSd, RefusesWhatDoesNotFit) {
  const SdTrack longUtf16 = Track(std::u16string(262, u'a'));
  EXPECT_FALSE(WriteItunesSd({{longUtf16}, {}}, SdFormat::First).has_value());
  // The longest path that fits: 261 units take 522 bytes, which fill the record from 0x21 up to
  // the shuffle flag at 0x22B.
  EXPECT_TRUE(WriteItunesSd({{Track(std::u16string(261, u'a'))}, {}}, SdFormat::First));
  // 128 two-byte characters are 256 bytes: no room for the terminator.
  const SdTrack longUtf8 = Track(std::u16string(128, u'\u00E9'));
  EXPECT_FALSE(WriteItunesSd({{longUtf8}, {}}, SdFormat::Second).has_value());
  // The master list names places 0 and 1, but there is one track. Writing must fail rather than
  // store a place that leads nowhere.
  SdContent missing{{Track(u"/a.mp3")}, {{sd_playlist_type::kMaster, 0, {0, 1}}}};
  EXPECT_FALSE(WriteItunesSd(missing, SdFormat::Second).has_value());
}

TEST(ItunesSd, CutOrBentFilesDoNotRead) {
  SdContent content{{Track(u"/a.mp3"), Track(u"/b.m4a")},
                    {{sd_playlist_type::kMaster, 0, {0, 1}}, {sd_playlist_type::kNormal, 5, {1}}}};
  for (const SdFormat format : {SdFormat::First, SdFormat::Second}) {
    const Bytes file = *WriteItunesSd(content, format);
    // Tries each shorter length from 0 to one byte less than the file, so a cut inside a header,
    // an offset table or the last record must be noticed.
    for (std::size_t size = 0; size < file.size(); ++size) {
      ASSERT_FALSE(ReadItunesSd(std::span(file).first(size)).has_value()) << size;
    }
  }
  Bytes file = *WriteItunesSd(content, SdFormat::Second);
  Bytes bent = file;
  bent[0x40 + 0x14] = std::byte{0xFF};  // the first track's offset points outside
  EXPECT_FALSE(ReadItunesSd(bent).has_value());
  bent = file;
  const auto hphs = static_cast<std::size_t>(Le(file, 0x28, 4));
  // Entry 1 of the playlist offsets leads to the normal list, whose single track place is 1.
  // Changing it to 2 is the smallest step out of range, as the two tracks have places 0 and 1.
  const auto lphs = static_cast<std::size_t>(Le(file, hphs + 0x44 + 4, 4));
  bent[lphs + 0x2C] = std::byte{2};  // a place past the track list
  EXPECT_FALSE(ReadItunesSd(bent).has_value());
  bent = *WriteItunesSd(content, SdFormat::First);
  // Byte 3 is the top byte of the big-endian value 0x010800 that the first form has after its
  // track count, so it now reads 0x090800.
  bent[3] = std::byte{9};
  EXPECT_FALSE(ReadItunesSd(bent).has_value());
}

}  // namespace
}  // namespace halyard::shuffle
