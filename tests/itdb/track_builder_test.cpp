#include <map>

#include "device_fixture.h"
#include "itdb/track_builder.h"
#include "ops/describe_copy.h"
#include "text/utf8.h"

namespace halyard {
namespace {

using test::ByteVector;

ByteVector ToVector(const itdb::Buffer& buffer) {
  return ByteVector(buffer.bytes().begin(), buffer.bytes().end());
}

// Every byte of `bytes` from `from` to `to` that `fields` does not name is zero.
void ExpectOnlyFields(const ByteVector& bytes, std::size_t from, std::size_t to,
                      const std::map<std::size_t, std::uint32_t>& fields) {
  ByteVector rest = bytes;
  for (const auto& [offset, value] : fields) {
    EXPECT_EQ(test::U32At(bytes, offset), value) << "offset " << offset;
    test::SetU32(rest, offset, 0);
  }
  for (std::size_t i = from; i < to; ++i) {
    EXPECT_EQ(rest[i], std::byte{0}) << "byte " << i << " should be 0";
  }
}

class TrackBuilderTest : public test::DeviceTest {
 protected:
  // The copied file on the device, `size` bytes.
  std::u16string Media(std::u16string_view name, std::size_t size) {
    return PutMedia(u":iPod_Control:Music:F23:" + std::u16string(name), size);
  }
};

TEST_F(TrackBuilderTest, TrackRecordForSongAaaaMp3ByteByByte) {
  const auto path = Media(u"AAAA.mp3", 4000);
  const auto record =
      ToVector(itdb::BuildTrackRecord(ops::DescribeCopy(path.c_str(), u"Song", 240000), 57, false));
  ASSERT_EQ(record.size(), 464u);
  ExpectOnlyFields(record, 0, 244,
                   {
                       {0, 0x7469686D},    // "mhit"
                       {4, 244},           // header length
                       {8, 464},           // total length
                       {12, 3},            // string records
                       {16, 57},           // uniqueId
                       {20, 1},            //
                       {24, 0x4D503320},   // "MP3 ": bytes 20 33 50 4D
                       {32, 0xC0385B56},   // modified
                       {36, 4000},         // file size
                       {40, 240000},       // duration
                       {56, 0},            // bit rate: 4000 * 8 / 240000 truncates to 0
                       {60, 0x5DC00000},   // 24000 Hz in the high half
                       {104, 0xC0385B56},  // added
                       {112, 0x71E54217},  // dbId
                       {116, 0x08BE83FA},  //
                       {124, 0xFFFF0000},  //
                       {136, 0x46BB8000},  // 24000.0f
                       {144, 0x01000033},  //
                       {164, 0x00010102},  //
                       {168, 0x71E54217},  // dbIdCopy
                       {172, 0x08BE83FA},  //
                       {176, 0x00020100},  //
                       {208, 1},           // audio
                   });
  EXPECT_EQ(record[24], std::byte{0x20});
  EXPECT_EQ(record[27], std::byte{0x4D});
  struct Text {
    std::size_t at;
    std::uint32_t length;
    std::uint32_t type;
    std::u16string text;
  };
  const Text texts[] = {{244, 48, 1, u"Song"},
                        {292, 68, 6, u"MPEG-1 Layer 3"},
                        {360, 104, 2, u":iPod_Control:Music:F23:AAAA.mp3"}};
  for (const auto& t : texts) {
    SCOPED_TRACE(t.at);
    ExpectOnlyFields(record, t.at, t.at + 40,
                     {{t.at, 0x646F686D},  // "mhod"
                      {t.at + 4, 24},
                      {t.at + 8, t.length},
                      {t.at + 12, t.type},
                      {t.at + 24, 1},
                      {t.at + 28, t.length - 40},
                      {t.at + 32, 1}});
    EXPECT_EQ(test::Utf16At(record, t.at + 40, t.length - 40), t.text);
  }
}

TEST_F(TrackBuilderTest, ExtendedHeaderWithAnAlbumList) {
  const auto path = Media(u"AAAA.mp3", 10);
  const auto plain =
      ToVector(itdb::BuildTrackRecord(ops::DescribeCopy(path.c_str(), u"Song", 1000), 9, false));
  const auto record =
      ToVector(itdb::BuildTrackRecord(ops::DescribeCopy(path.c_str(), u"Song", 1000), 9, true));
  ASSERT_EQ(record.size(), 656u);
  EXPECT_EQ(record.size(), plain.size() + 192);
  EXPECT_EQ(test::U32At(record, 4), 436u);
  EXPECT_EQ(test::U32At(record, 8), 656u);
  ExpectOnlyFields(record, 212, 436, {{256, 1}, {288, 9}});
  EXPECT_TRUE(std::equal(record.begin(), record.begin() + 4, plain.begin()));
  EXPECT_TRUE(std::equal(record.begin() + 12, record.begin() + 212, plain.begin() + 12));
  EXPECT_TRUE(std::equal(record.begin() + 436, record.end(), plain.begin() + 244))
      << "the same string records follow";
}

TEST_F(TrackBuilderTest, FileTypeDescriptionAndMediaTypeFromTheExtension) {
  struct Case {
    const char16_t* name;
    std::uint32_t fileType;
    std::u16string description;
    std::uint32_t mediaType;
  };
  const Case cases[] = {
      {u"AAAB.mp3", 0x4D503320, u"MPEG-1 Layer 3", 1},
      {u"AAAB.MP3", 0x4D503320, u"MPEG-1 Layer 3", 1},
      {u"AAAB.m4a", 0x4D344120, u"MPEG-4 Audio", 1},
      {u"AAAB.m4v", 0x4D345620, u"MPEG-4 Video", 2},
      {u"AAAB.Mp4", 0x4D503420, u"MPEG-4", 2},
      {u"AAAB.aac", 0x41414320, u"", 2},
      {u"AAAB.flac", 0x464C4143, u"", 2},                 // four letters, no space
      {u"AAAB.a", 0x41000020, u"", 2},                    // a missing fourth letter is a space
      {u"AAAB.", 0x00000020, u"", 2},                     // empty extension
      {u"AAAB.flacs", 0x00000020, u"", 2},                // too long to convert: as no extension
      {u"AAAB.x.mp3", 0x4D503320, u"MPEG-1 Layer 3", 1},  // the last dot counts
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.name));
    const auto path = Media(c.name, 3);
    EXPECT_EQ(ops::FileTypeCode(path.c_str()), c.fileType);
    const auto record =
        ToVector(itdb::BuildTrackRecord(ops::DescribeCopy(path.c_str(), u"T", 1000), 1, false));
    ASSERT_GE(record.size(), 244u + 42u + 40u);
    EXPECT_EQ(test::U32At(record, 24), c.fileType);
    EXPECT_EQ(test::U32At(record, 208), c.mediaType);
    const std::size_t description = 244 + 42;
    EXPECT_EQ(test::U32At(record, description + 12), 6u);
    EXPECT_EQ(test::U32At(record, description + 8), 40 + 2 * c.description.size());
    EXPECT_EQ(test::Utf16At(record, description + 40, 2 * c.description.size()), c.description);
    EXPECT_EQ(test::U32At(record, 12), 3u) << "three string records whatever the description";
  }
  EXPECT_EQ(ops::FileTypeCode(u"E:\\iPod_Control\\Music\\F23\\AAAB"), 0x00000020u)
      << "no dot at all";
}

TEST(TrackBitRateTest, BitsPerMillisecondTruncated) {
  struct Case {
    std::uint32_t fileSize;
    std::uint32_t durationMs;
    std::uint32_t bitRate;
  };
  const Case cases[] = {
      {4000000, 240000, 133},
      {629145600, 240000, 20971},  // the product passes 32 bits
      {0xFFFFFFFF, 1, 0xFFFFFFF8},
      {1000, 0, 0},  // no play time: no bit rate
      {0, 1000, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(itdb::TrackBitRate(c.fileSize, c.durationMs), c.bitRate)
        << c.fileSize << " bytes in " << c.durationMs << " ms";
  }
}

TEST_F(TrackBuilderTest, BitRateAndSizeComeFromTheCopiedFile) {
  const auto path = Media(u"AAAC.mp3", 4000000 / 1000);
  auto record =
      ToVector(itdb::BuildTrackRecord(ops::DescribeCopy(path.c_str(), u"T", 240), 1, false));
  EXPECT_EQ(test::U32At(record, 36), 4000u);
  EXPECT_EQ(test::U32At(record, 56), 133u);
  record = ToVector(itdb::BuildTrackRecord(
      ops::DescribeCopy(u"E:\\iPod_Control\\Music\\F23\\NONE.mp3", u"T", 240), 1, false));
  EXPECT_EQ(test::U32At(record, 36), 0u) << "a file that does not open has size 0";
  EXPECT_EQ(test::U32At(record, 56), 0u);
}

TEST_F(TrackBuilderTest, EmptyTitleGivesAnEmptyTitleRecord) {
  const auto path = Media(u"AAAA.mp3", 1);
  const auto record =
      ToVector(itdb::BuildTrackRecord(ops::DescribeCopy(path.c_str(), u"", 1), 1, false));
  EXPECT_EQ(test::U32At(record, 244 + 8), 40u);
  EXPECT_EQ(test::U32At(record, 244 + 28), 0u);
  EXPECT_EQ(test::U32At(record, 244 + 40 + 12), 6u) << "the description follows at once";
  EXPECT_EQ(record.size(), 464u - 8);
}

TEST_F(TrackBuilderTest, LocationThatWouldNotFitIsRefused) {
  std::u16string path = u"E:\\" + std::u16string(254, u'x');  // ":" + 254 units: 255, fits
  EXPECT_EQ(itdb::BuildTrackRecord(ops::DescribeCopy(path.c_str(), u"T", 1), 1, false).size(),
            244u + 42 + 40 + 550);
  path += u'x';
  EXPECT_TRUE(itdb::BuildTrackRecord(ops::DescribeCopy(path.c_str(), u"T", 1), 1, false).empty());
}

TEST(ItemBuilderTest, PlaylistItemAndAlbumItemByteByByte) {
  const auto item = ToVector(itdb::BuildPlaylistItem(58));
  ASSERT_EQ(item.size(), 120u);
  ExpectOnlyFields(item, 0, 120,
                   {{0, 0x7069686D},  // "mhip"
                    {4, 76},
                    {8, 120},
                    {12, 1},
                    {24, 58},
                    {28, 0xC0385B56},
                    {76, 0x646F686D},  // "mhod"
                    {80, 24},
                    {84, 44},
                    {88, 100},
                    {100, 1}});
  const auto album = ToVector(itdb::BuildAlbumItem(58));
  ASSERT_EQ(album.size(), 88u);
  ExpectOnlyFields(album, 0, 88,
                   {{0, 0x6169686D},  // "mhia"
                    {4, 88},
                    {8, 88},
                    {16, 58},
                    {28, 2}});
}

}  // namespace
}  // namespace halyard
