// Which cover-art formats a device gets: the real SysInfoExtended lists of every model that has
// one agree with the table by model, and the choice takes the device's list, then its ArtworkDB's
// formats, then the table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "artwork/cover_formats.h"
#include "device/device_identity.h"
#include "device/model_table.h"
#include "support/test_data.h"

namespace halyard::artwork {
namespace {

// Keeps the order of the formats, so comparisons through it check order as well as membership.
std::vector<std::uint32_t> Ids(const std::vector<CoverFormat>& formats) {
  std::vector<std::uint32_t> ids;
  for (const CoverFormat& format : formats) ids.push_back(format.formatId);
  return ids;
}

// A view without a copy: the text must outlive the span, as the string literals used here do.
std::span<const std::byte> BytesOf(std::string_view text) {
  return std::as_bytes(std::span<const char>(text.data(), text.size()));
}

TEST(CoverFormats, TheTableAgreesWithEveryRealAlbumArtList) {
  const auto files = test::RealWorldFiles("sysinfo");
  if (files.empty()) GTEST_SKIP() << "no real-world SysInfo files beside the checkout";
  // Counts the files whose list was really compared, for the total checked after the loop.
  std::size_t withList = 0;
  for (const auto& file : files) {
    if (file.find("SysInfoExtended") == std::string::npos) continue;
    SCOPED_TRACE(file);
    const auto bytes = test::FileBytes(file);
    const auto identity = device::ReadSysInfoExtended(bytes);
    ASSERT_TRUE(identity.familyId);
    // A missing updater family is looked up as 0, while a missing family id has already failed the
    // test above.
    const device::Kind* kind =
        device::FindKind(*identity.familyId, identity.updaterFamilyId.value_or(0));
    ASSERT_NE(kind, nullptr);
    const auto listed = ReadAlbumArt(bytes);
    const auto table = TableFormats(kind->family, kind->generation, kind->line);
    if (listed.empty()) {
      // The files cut short (the SCSI ones) and the models without a colour screen.
      if (file.find("SCSI") == std::string::npos) {
        // Without a list, the table must offer nothing either. The SCSI files are exempt, because
        // their missing list says nothing about the model.
        EXPECT_TRUE(table.empty());
      }
      continue;
    }
    ++withList;
    // Whole formats are compared, in order: sizes, pixel format, back colour and alignment, not
    // just ids.
    EXPECT_EQ(listed, table);
    EXPECT_EQ(ChooseFormats(listed, nullptr, {}), table);
  }
  // An exact total keeps the loop from passing without comparing anything. It changes when a file
  // with a list joins or leaves the real-world set.
  EXPECT_EQ(withList, 11u);
}

TEST(CoverFormats, SlotsFollowTheRowAlignment) {
  // A row's bytes are rounded up to the alignment, the format's last field. For 1061, 55 pixels
  // take 110 bytes, rounded to 112, so 56 pixels, and 56 * 2 * 55 rows = 6160. For 9000, 3 pixels
  // take 6 bytes, rounded to 16, so 8 pixels, and two rows make 32.
  const struct {
    CoverFormat format;
    std::uint32_t rowPixels, slotBytes;
  } kCases[] = {
      {{1028, 100, 100, kRgb565Le, 0, 2}, 100, 20000}, {{1061, 55, 55, kRgb565Le, 0, 4}, 56, 6160},
      {{1016, 57, 57, kRgb565Le, 0, 4}, 58, 6612},     {{1078, 80, 80, kRgb565Le, 0, 2}, 80, 12800},
      {{9000, 3, 2, kRgb565Le, 0, 16}, 8, 32},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.format.formatId);
    EXPECT_EQ(c.format.RowPixels(), c.rowPixels);
    EXPECT_EQ(c.format.SlotBytes(), c.slotBytes);
  }
}

TEST(CoverFormats, AListReadsFromItsEntriesAlone) {
  // Only the first entry is usable. The others have a width of 0, a width of 70000, which 16 bits
  // cannot hold, or no FormatId. The complete entry under PhotoFormats lies outside the AlbumArt
  // array and must not be picked up.
  constexpr std::string_view kXml = R"(<plist><dict>
    <key>AlbumArt</key><array>
      <key>1</key><dict><key>FormatId</key><integer>1</integer>
        <key>RenderWidth</key><integer>10</integer><key>RenderHeight</key><integer>8</integer>
        <key>PixelFormat</key><string>42353635</string><key>RowBytesAlignment</key><integer>16</integer>
        <key>BackColor</key><string>FFFFFFFF</string></dict>
      <dict><key>FormatId</key><integer>2</integer><key>RenderWidth</key><integer>0</integer>
        <key>RenderHeight</key><integer>8</integer></dict>
      <dict><key>FormatId</key><integer>3</integer><key>RenderWidth</key><integer>70000</integer>
        <key>RenderHeight</key><integer>8</integer></dict>
      <dict><key>RenderWidth</key><integer>5</integer><key>RenderHeight</key><integer>5</integer></dict>
    </array>
    <key>PhotoFormats</key><array><dict><key>FormatId</key><integer>9</integer>
      <key>RenderWidth</key><integer>5</integer><key>RenderHeight</key><integer>5</integer></dict>
    </array></dict></plist>)";
  const auto formats = ReadAlbumArt(BytesOf(kXml));
  ASSERT_EQ(formats.size(), 1u);
  // The colour and the pixel format are hexadecimal text in the list, while the sizes and the
  // alignment are decimal integers.
  EXPECT_EQ(formats[0], (CoverFormat{1, 10, 8, kRgb565Be, 0xFFFFFFFFu, 16}));
  // Cut anywhere, the reader keeps to its bytes and reads no entry it did not see whole.
  for (std::size_t cut = 0; cut < kXml.size(); ++cut) {
    // None before the first entry is complete, one from then on. A second would mean that a
    // rejected or partial entry got through.
    EXPECT_LE(ReadAlbumArt(BytesOf(kXml.substr(0, cut))).size(), 1u);
  }
  // The key followed by something other than an array gives an empty list, not an error.
  EXPECT_TRUE(ReadAlbumArt(BytesOf("<key>AlbumArt</key><string>x</string>")).empty());
}

TEST(CoverFormats, TheDevicesListThenItsDatabaseThenTheTable) {
  const auto video = TableFormats(device::Family::Ipod, 5, "iPod with video");
  ASSERT_EQ(Ids(video), (std::vector<std::uint32_t>{1028, 1029}));
  // The second format's pixel format is not an RGB565 one, so the choice must pass over it.
  const std::vector<CoverFormat> listed{{1055, 128, 128, kRgb565Le, 0, 4},
                                        {1067, 640, 480, 0x79343230, 0, 2}};

  // A database with a known format, one sized by its thumbnails, and one it cannot size.
  ArtworkDb db = NewArtworkDb({{1029, 80000}, {4000, 2 * 30 * 20}, {4001, 999}});
  // This thumbnail gives format 4000 its dimensions: 30 x 20 pixels at two bytes are the 1200
  // bytes of its slot. Format 4001 gets no thumbnail, and its 999 bytes are no whole number of
  // two-byte pixels, so it stays without a size.
  ASSERT_TRUE(AddImage(db, 1, 1, {{4000, {{4000, 1}, 0}, 1200, 30, 20, 0, 0}}));
  const ArtworkDb empty = NewArtworkDb({});

  // The first case passes both a list and a database, which shows that the list wins. A null
  // database and one without formats both fall through to the table.
  const struct {
    const char* what;
    std::vector<CoverFormat> albumArt;
    const ArtworkDb* existing;
    std::vector<std::uint32_t> chosen;
  } kCases[] = {
      {"the device's list, its RGB565 formats only", listed, &db, {1055}},
      {"the database's formats it can size", {}, &db, {1029, 4000}},
      {"a database without formats", {}, &empty, {1028, 1029}},
      {"no database", {}, nullptr, {1028, 1029}},
      {"a list without RGB565", {listed[1]}, nullptr, {1028, 1029}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Ids(ChooseFormats(c.albumArt, c.existing, video)), c.chosen);
  }
  // With no list, no database and an empty table the choice is empty. The same family and
  // generation as "iPod photo" below give different formats, so the line's name decides between
  // them.
  EXPECT_TRUE(ChooseFormats({}, nullptr, TableFormats(device::Family::Ipod, 4, "iPod")).empty());
  EXPECT_EQ(Ids(TableFormats(device::Family::Ipod, 4, "iPod photo")),
            (std::vector<std::uint32_t>{1016, 1017}));
  EXPECT_TRUE(TableFormats(device::Family::Mini, 2, "iPod mini").empty());
  EXPECT_TRUE(TableFormats(device::Family::Shuffle, 3, "iPod shuffle").empty());
}

}  // namespace
}  // namespace halyard::artwork
