#include <gtest/gtest.h>

#include <string>

#include "device/device_identity.h"
#include "support/drive_env.h"

namespace halyard {
namespace {

using device::DeviceIdentity;
using namespace std::string_literals;

DeviceIdentity SysInfo(std::string_view text) {
  return device::ReadSysInfo(test::Bytes(text));
}
DeviceIdentity Extended(std::string_view text) {
  return device::ReadSysInfoExtended(test::Bytes(text));
}

// A SysInfo file as a 5th-generation iPod writes it: more keys than the library reads, CRLF.
constexpr std::string_view kSysInfo =
    "BoardHwName: iPod M25\r\n"
    "pszSerialNumber: 8K6470ABV9M\r\n"
    "ModelNumStr: xA446\r\n"
    "FirewireGuid: 0x000A27001B2C3D4E\r\n"
    "HddFirmwareRev: BU010A \r\n"
    "RegionCode: LL(0x0001)\r\n"
    "PolicyFlags: 0x00000000\r\n"
    "buildID: 0x06128000 (6.1.2)\r\n"
    "visibleBuildID: 0x01328000 (1.3)\r\n"
    "boardHwRev: 0x00000000 (0.0 0)\r\n";

TEST(SysInfoReader, ReadsTheValuesTheDeviceStates) {
  const auto identity = SysInfo(kSysInfo);
  EXPECT_EQ(identity.modelNumber, "xA446");
  EXPECT_EQ(identity.serialNumber, "8K6470ABV9M");
  EXPECT_EQ(identity.firewireGuid, "000A27001B2C3D4E");
  EXPECT_EQ(identity.firmwareVersion, "1.3") << "visibleBuildID, not buildID";
  EXPECT_FALSE(identity.familyId);
}

TEST(SysInfoReader, GarbledFilesLoseOnlyTheValuesThatDoNotReadCleanly) {
  struct Case {
    const char* what;
    std::string text;
    std::string model, serial, guid, firmware;
  };
  const Case cases[] = {
      {"LF and CR alone end lines too", "ModelNumStr: MB147\npszSerialNumber: 2A8\rFirewireGuid: 1",
       "MB147", "2A8", "0000000000000001", ""},
      {"zero padding ends a line", "ModelNumStr: xB147\0\0\0\0pszSerialNumber: S1\0"s, "xB147",
       "S1", "", ""},
      {"a line cut short keeps what came before", "ModelNumStr: xC293\npszSerialNum", "xC293", "",
       "", ""},
      {"bytes outside printable ASCII drop that value only",
       "ModelNumStr: xA\xff"
       "46\npszSerialNumber: 8K64\n",
       "", "8K64", "", ""},
      {"a garbled first value gives way to a clean later one",
       "ModelNumStr: \x01\x02\nModelNumStr: xA147\nModelNumStr: xB150\n", "xA147", "", "", ""},
      {"a GUID that is not 16 hex digits is dropped",
       "FirewireGuid: 0x000A27G01B2C3D4E\nFirewireGuid: 0x000A27001B2C3D4E55\n", "", "", "", ""},
      {"lower-case hex comes out upper-case", "FirewireGuid: 0x000a27001b2c3d4e", "", "",
       "000A27001B2C3D4E", ""},
      {"a version needs its parentheses", "visibleBuildID: 0x01128000\n", "", "", "", ""},
      {"a parenthesis that is not a version is refused", "visibleBuildID: 0x0 (beta!)\n", "", "",
       "", ""},
      {"a model number longer than the record holds is dropped",
       "ModelNumStr: " + std::string(32, 'A') + "\n", "", "", "", ""},
      {"keys are matched exactly", "modelnumstr: xA446\n ModelNumStr : xA447 \n", "xA447", "", "",
       ""},
      {"no colon, no value", "ModelNumStr xA446\nModelNumStr:\n", "", "", "", ""},
      {"not a SysInfo file at all", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR"s, "", "", "", ""},
  };
  for (const auto& c : cases) {
    const auto identity = SysInfo(c.text);
    EXPECT_EQ(identity.modelNumber, c.model) << c.what;
    EXPECT_EQ(identity.serialNumber, c.serial) << c.what;
    EXPECT_EQ(identity.firewireGuid, c.guid) << c.what;
    EXPECT_EQ(identity.firmwareVersion, c.firmware) << c.what;
  }
}

// The start of a SysInfoExtended file as a 4th-generation nano answers it: nested dictionaries
// and arrays (here with keys of the same names) come before the values the library reads.
constexpr std::string_view kExtended = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>AppleDRMVersion</key>
	<dict>
		<key>Format</key>
		<integer>2</integer>
		<key>SerialNumber</key>
		<string>NOT-THIS-ONE</string>
	</dict>
	<key>ArtworkFormats</key>
	<array>
		<dict><key>FamilyID</key><integer>99</integer></dict>
	</array>
	<key>AudioCodecs</key>
	<dict/>
	<key>BuildID</key>
	<string>0x1B028000</string>
	<key>DBVersion</key>
	<integer>3</integer>
	<key>FamilyID</key>
	<integer>15</integer>
	<key>FireWireGUID</key>
	<string>000A2700215E9F3C</string>
	<key>ModelNumStr</key>
	<string>xB754</string>
	<!-- <key>SerialNumber</key><string>COMMENTED</string> -->
	<key>SerialNumber</key>
	<string>5U8&amp;41XF1P2</string>
	<key>SupportsSparseArtwork</key>
	<true/>
</dict>
</plist>
)";

TEST(SysInfoExtendedReader, ReadsTheTopLevelValuesOnly) {
  const auto identity = Extended(kExtended);
  EXPECT_EQ(identity.modelNumber, "xB754");
  EXPECT_EQ(identity.serialNumber, "5U8&41XF1P2") << "entities replaced; nested keys not taken";
  EXPECT_EQ(identity.firewireGuid, "000A2700215E9F3C");
  EXPECT_EQ(identity.familyId, 15u);
  EXPECT_EQ(identity.dbVersion, 3u);
}

TEST(SysInfoExtendedReader, GarbledFilesLoseOnlyTheValuesAfterTheDamage) {
  struct Case {
    const char* what;
    std::string xml;
    std::string model, serial;
    std::optional<std::uint32_t> family;
  };
  const std::string head = "<plist><dict>";
  const Case cases[] = {
      {"cut inside a tag",
       head + "<key>ModelNumStr</key><string>xC027</string><key>Ser",
       "xC027",
       "",
       {}},
      {"cut inside a value", head + "<key>SerialNumber</key><string>5U8", "", "", {}},
      {"a key without its value gives way to the next key",
       head + "<key>ModelNumStr</key><key>SerialNumber</key><string>S2</string>",
       "",
       "S2",
       {}},
      {"a value of another kind is not taken",
       head + "<key>FamilyID</key><string>15</string><key>ModelNumStr</key><integer>5</integer>",
       "",
       "",
       {}},
      {"an integer that is not one",
       head + "<key>FamilyID</key><integer>1x5</integer>",
       "",
       "",
       {}},
      {"an integer beyond 32 bits",
       head + "<key>FamilyID</key><integer>4294967296</integer>",
       "",
       "",
       {}},
      {"values after the top-level dict closes are not its own",
       head + "</dict><key>ModelNumStr</key><string>xC027</string>",
       "",
       "",
       {}},
      {"a comment never closed ends the file",
       head + "<key>FamilyID</key><integer>16</integer><!-- <key>ModelNumStr</key>", "", "", 16u},
      {"zeros and binary in the middle",
       head + "<key>SerialNumber</key><string>A\0B</string>"s +
           "<key>ModelNumStr</key><string>xD480</string>",
       "xD480",
       "",
       {}},
      {"no dict at all", "<key>ModelNumStr</key><string>xC027</string>", "", "", {}},
      {"not XML", std::string(300, '<'), "", "", {}},
  };
  for (const auto& c : cases) {
    const auto identity = Extended(c.xml);
    EXPECT_EQ(identity.modelNumber, c.model) << c.what;
    EXPECT_EQ(identity.serialNumber, c.serial) << c.what;
    EXPECT_EQ(identity.familyId, c.family) << c.what;
  }
}

// Devices put <key> elements directly inside arrays (the cover-art formats); they belong to the
// array, not to the top-level dictionary, and the values after them are still read.
TEST(SysInfoExtendedReader, ReadsPastKeysInsideArraysAndTellsVideoFromTheCodecLists) {
  const auto identity = Extended(
      "<plist><dict><key>AlbumArt</key><array><key>1055</key><dict><key>FamilyID</key>"
      "<integer>99</integer></dict><key>1068</key><dict/></array>"
      "<key>FamilyID</key><integer>11</integer><key>UpdaterFamilyID</key><integer>38</integer>"
      "<key>VisibleBuildID</key><string>2.0.5</string>"
      "<key>AudioCodecs</key><dict><key>MP3</key><dict/></dict>"
      "<key>VideoCodecs</key><dict><key>H.264</key><dict/></dict></dict></plist>");
  EXPECT_EQ(identity.familyId, 11u);
  EXPECT_EQ(identity.updaterFamilyId, 38u);
  EXPECT_EQ(identity.firmwareVersion, "2.0.5");
  EXPECT_EQ(identity.playsVideo, true);

  struct Case {
    const char* what;
    std::string body;
    std::optional<bool> video;
    std::string firmware;
  };
  const Case cases[] = {
      {"no codec lists", "<key>VisibleBuildID</key><string>0x1B028000</string>", {}, ""},
      {"audio codecs only", "<key>AudioCodecs</key><dict><key>MP3</key><dict/></dict>", false, ""},
      {"an empty video list", "<key>AudioCodecs</key><dict/><key>VideoCodecs</key><dict/>", false,
       ""},
      {"a video list with nothing in it", "<key>VideoCodecs</key><dict></dict>", false, ""},
      {"video codecs first", "<key>VideoCodecs</key><dict><key>MPEG4</key><true/></dict>", true,
       ""},
      {"a video list nested deeper is not the device's",
       "<key>Other</key><dict><key>VideoCodecs</key><dict><key>H.264</key></dict></dict>",
       {},
       ""},
  };
  for (const auto& c : cases) {
    const auto read = Extended("<plist><dict>" + c.body + "</dict></plist>");
    EXPECT_EQ(read.playsVideo, c.video) << c.what;
    EXPECT_EQ(read.firmwareVersion, c.firmware) << c.what;
  }
}

TEST(DeviceIdentity, TheExtendedFileWinsWhereBothStateAValue) {
  const auto merged = device::MergeIdentity(
      SysInfo("ModelNumStr: xA446\npszSerialNumber: OLD\nvisibleBuildID: 0x0 (1.3)\n"),
      Extended("<plist><dict><key>SerialNumber</key><string>NEW</string></dict></plist>"));
  EXPECT_EQ(merged.modelNumber, "xA446");
  EXPECT_EQ(merged.serialNumber, "NEW");
  EXPECT_EQ(merged.firmwareVersion, "1.3");
}

}  // namespace
}  // namespace halyard
