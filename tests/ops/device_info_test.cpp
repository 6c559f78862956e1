#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#include "Qo_Halyard.h"
#include "support/db_builder.h"
#include "support/drive_env.h"
#include "support/fault_platform.h"
#include "support/installed_platform.h"
#include "support/log_capture.h"
#include "support/test_data.h"
#include "text/utf8.h"

#ifndef _WIN32
#include "platform/emulated/emulated_platform.h"
#endif

namespace halyard {
namespace {

using platform::DriveType;

const QoChar* Q(const std::u16string& text) {
  return reinterpret_cast<const QoChar*>(text.c_str());
}

template <std::size_t N>
std::string Text(const QoChar (&field)[N]) {
  std::u16string units;
  for (std::size_t i = 0; i < N && field[i] != 0; ++i)
    units.push_back(static_cast<char16_t>(field[i]));
  return ToUtf8(units);
}

DeviceInfo Fresh() {
  DeviceInfo info;
  std::memset(&info, 0xA5, sizeof(info));
  info.structSize = sizeof(DeviceInfo);
  return info;
}

class DeviceInfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env.MakeDevice(root, database);
    MakeFolder(Join(root, u"iPod_Control\\Device"));
  }
  void PutSysInfo(std::string_view text) {
    ASSERT_TRUE(WriteText(Join(root, u"iPod_Control\\Device\\SysInfo"), text));
  }
  void PutExtended(std::string_view text) {
    ASSERT_TRUE(WriteText(Join(root, u"iPod_Control\\Device\\SysInfoExtended"), text));
  }
  DeviceInfo Ask() {
    DeviceInfo info = Fresh();
    EXPECT_EQ(KvGetDeviceInfo(Q(root), &info), QO_RESULT_OK);
    return info;
  }

  static bool MakeFolder(const std::u16string& path) { return test::MakeFolder(path); }
  static std::u16string Join(std::u16string_view a, std::u16string_view b) {
    return test::Join(a, b);
  }
  static bool WriteText(const std::u16string& path, std::string_view text) {
    return test::WriteText(path, text);
  }

  test::DriveEnv env;
  std::u16string root = env.Mount('E', DriveType::Removable);
  test::ByteVector database =
      test::BuildDatabase(
          {.dataSetCount = 4, .tracks = test::SimpleTracks(3), .playlists = {{u"Mix", {1}}}})
          .bytes;
  test::LogCapture log;
};

std::string PlainSysInfo(std::string_view model, std::string_view serial) {
  return "pszSerialNumber: " + std::string(serial) + "\nModelNumStr: " + std::string(model) +
         "\nFirewireGuid: 0x000A27001B2C3D4E\nvisibleBuildID: 0x01128000 (1.1.2)\n";
}

std::string ExtendedPlist(std::string_view model, std::string_view serial) {
  return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>FamilyID</key><integer>1"
         "</integer><key>ModelNumStr</key><string>" +
         std::string(model) + "</string><key>SerialNumber</key><string>" + std::string(serial) +
         "</string><key>FireWireGUID</key><string>000A2700FFEEDDCC</string></dict></plist>";
}

// One model of each family (and of each kind of signature), described from SysInfo, from
// SysInfoExtended, or from both.
TEST_F(DeviceInfoTest, DescribesEachFamilyFromWhatItStates) {
  struct Case {
    const char* model;
    bool sysInfo, extended;
    std::uint32_t family, generation, signature, video;
    const char* name;
  };
  const Case cases[] = {
      {"xA446", true, false, 1, 5, QO_SIGNATURE_NONE, 1,
       "iPod with video 30 GB black (5th generation)"},
      {"xC297", true, true, 1, 7, QO_SIGNATURE_HASH58, 1,
       "iPod classic 160 GB black (7th generation)"},
      {"x9800", true, false, 2, 2, QO_SIGNATURE_NONE, 0, "iPod mini 4 GB silver (2nd generation)"},
      {"xA477", true, false, 3, 2, QO_SIGNATURE_NONE, 0, "iPod nano 2 GB silver (2nd generation)"},
      {"xB754", false, true, 3, 4, QO_SIGNATURE_HASH58, 1, "iPod nano 8 GB black (4th generation)"},
      {"xC062", true, true, 3, 5, QO_SIGNATURE_HASH72, 1, "iPod nano 16 GB black (5th generation)"},
      {"xD481", false, true, 3, 7, QO_SIGNATURE_HASH_AB, 1,
       "iPod nano 16 GB slate (7th generation)"},
      {"xC584", true, true, 4, 4, QO_SIGNATURE_SHUFFLE, 0,
       "iPod shuffle 2 GB silver (4th generation)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    test::RemoveFile(Join(root, u"iPod_Control\\Device\\SysInfo"));
    test::RemoveFile(Join(root, u"iPod_Control\\Device\\SysInfoExtended"));
    if (c.sysInfo) PutSysInfo(PlainSysInfo(c.model, "8K6470ABV9M"));
    if (c.extended) PutExtended(ExtendedPlist(c.model, "5U8041XF1P2"));
    const auto info = Ask();
    EXPECT_EQ(info.structSize, sizeof(DeviceInfo));
    EXPECT_EQ(Text(info.modelNumber), c.model);
    EXPECT_EQ(info.family, c.family);
    EXPECT_EQ(info.generation, c.generation);
    EXPECT_EQ(info.signature, c.signature);
    EXPECT_EQ(info.supportsVideo, c.video);
    EXPECT_EQ(Text(info.modelName), c.name);
    // SysInfoExtended wins where both state a value; the firmware version only SysInfo gives.
    EXPECT_EQ(Text(info.serialNumber), c.extended ? "5U8041XF1P2" : "8K6470ABV9M");
    EXPECT_EQ(Text(info.firewireGuid), c.extended ? "000A2700FFEEDDCC" : "000A27001B2C3D4E");
    EXPECT_EQ(Text(info.firmwareVersion), c.sysInfo ? "1.1.2" : "");
    // Both files give a GUID: the library signs hash58 with it. A shuffle gets its iTunesSD.
    const bool written = c.signature == QO_SIGNATURE_NONE || c.signature == QO_SIGNATURE_HASH58 ||
                         c.signature == QO_SIGNATURE_SHUFFLE;
    EXPECT_EQ(info.writable, written ? 1u : 0u);
    EXPECT_EQ(info.notWritableReason,
              written ? 0u : static_cast<std::uint32_t>(QO_RESULT_UNSUPPORTED));
    // The layout does not depend on the model.
    EXPECT_EQ(info.dataSetCount, 4u);
    EXPECT_EQ(info.trackCount, 3u);
    EXPECT_EQ(info.playlistCount, 2u);
    EXPECT_EQ(Text(info.root), "E:\\");
  }
}

// Without a model the library cannot tell what the device needs; the extended writer then goes
// ahead, since most devices without SysInfo are older models that read a plain database.
TEST_F(DeviceInfoTest, WithoutAReadableModelTheSignatureIsUnknownAndTheDatabaseWritable) {
  struct Case {
    const char* what;
    std::string sysInfo;  // empty: no file
    std::string extended;
  };
  const Case cases[] = {
      {"neither file", "", ""},
      {"garbled SysInfo", std::string("Mod\xff\xfe\0\0elNumStr\x01: xA4\x80\x80\n\n:::\0", 26),
       std::string("<plist><dict><key>ModelNumStr</key><str", 39)},
      {"a model the table does not hold", "ModelNumStr: xZ999\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::RemoveFile(Join(root, u"iPod_Control\\Device\\SysInfo"));
    test::RemoveFile(Join(root, u"iPod_Control\\Device\\SysInfoExtended"));
    if (!c.sysInfo.empty()) PutSysInfo(c.sysInfo);
    if (!c.extended.empty()) PutExtended(c.extended);
    const auto info = Ask();
    EXPECT_EQ(info.family, 0u);
    EXPECT_EQ(info.generation, 0u);
    EXPECT_EQ(info.signature, QO_SIGNATURE_UNKNOWN);
    EXPECT_EQ(Text(info.modelName), "");
    EXPECT_EQ(info.writable, 1u);
    EXPECT_EQ(info.notWritableReason, 0u);
    EXPECT_EQ(info.trackCount, 3u) << "described from what it has";
  }
}

// A header that announces a signature tells what a device without SysInfo needs; a known model
// tells it better.
TEST_F(DeviceInfoTest, TheDatabaseHeaderHintsAtTheSignatureWhenTheModelIsUnknown) {
  struct Case {
    const char* what;
    std::uint16_t scheme;
    std::size_t filled;  // a byte of a signature field set, 0 for none
    const char* model;   // stated in SysInfo, or null for no SysInfo
    std::uint32_t signature;
  };
  const Case cases[] = {
      {"hash58 with hash72 beside it", 1, 88, nullptr, QO_SIGNATURE_HASH58},
      {"scheme 1 with hash72 alone", 1, 120, nullptr, QO_SIGNATURE_HASH72},
      {"scheme 2", 2, 0, nullptr, QO_SIGNATURE_HASH72},
      {"scheme 3", 3, 0, nullptr, QO_SIGNATURE_HASH_AB},
      {"a filled hashAB without its scheme", 0, 200, nullptr, QO_SIGNATURE_HASH_AB},
      {"a filled hash58 without its scheme", 0, 90, nullptr, QO_SIGNATURE_HASH58},
      {"a known model wins over the header", 1, 88, "xA446", QO_SIGNATURE_NONE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto bytes = test::WithHeaderLength(database, 244);
    bytes[48] = static_cast<std::byte>(c.scheme);
    if (c.filled != 0) bytes[c.filled] = std::byte{0x42};
    if (c.model == nullptr && c.filled == 88) bytes[130] = std::byte{0x43};  // hash72 too
    env.MakeDevice(root, bytes);
    test::RemoveFile(Join(root, u"iPod_Control\\Device\\SysInfo"));
    if (c.model != nullptr) PutSysInfo(std::string("ModelNumStr: ") + c.model + "\n");
    const auto info = Ask();
    EXPECT_EQ(info.signature, c.signature);
    // No GUID anywhere: hash58 cannot be signed.
    const std::uint32_t reason = c.signature == QO_SIGNATURE_NONE ? 0u
                                 : c.signature == QO_SIGNATURE_HASH58
                                     ? std::uint32_t{QO_RESULT_KEY_UNKNOWN}
                                     : std::uint32_t{QO_RESULT_UNSUPPORTED};
    EXPECT_EQ(info.writable, reason == 0 ? 1u : 0u);
    EXPECT_EQ(info.notWritableReason, reason);
  }
}

// Why the writer would refuse, in the order it checks: the database read, then not damaged,
// then nothing the library does not write.
TEST_F(DeviceInfoTest, NotWritableReasonIsTheResultTheWriterWouldGive) {
  auto damaged = database;
  test::SetU32(damaged, 8, test::U32At(damaged, 8) + 1);  // total length is not the file's
  struct Case {
    const char* what;
    std::optional<test::ByteVector> db;  // none: no iTunesDB
    const char* model;
    std::uint32_t reason;
  };
  const Case cases[] = {
      {"no database", std::nullopt, "xA446", QO_RESULT_NOT_READ},
      {"an empty database", test::ByteVector{}, "xA446", QO_RESULT_NOT_READ},
      {"a damaged database", damaged, "xA446", QO_RESULT_DAMAGED},
      {"damaged comes before the signature", damaged, "xC297", QO_RESULT_DAMAGED},
      {"hash58 without a GUID", database, "xC297", QO_RESULT_KEY_UNKNOWN},
      {"hash72", database, "xC062", QO_RESULT_UNSUPPORTED},
      {"a shuffle", database, "xC584", QO_RESULT_OK},
      {"a plain database", database, "xA446", QO_RESULT_OK},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::RemoveFile(test::DatabasePath(root));
    if (c.db) {
      ASSERT_TRUE(test::WriteBytes(test::DatabasePath(root), *c.db));
    }
    PutSysInfo(std::string("ModelNumStr: ") + c.model + "\n");
    const auto info = Ask();
    EXPECT_EQ(info.notWritableReason, c.reason);
    EXPECT_EQ(info.writable, c.reason == QO_RESULT_OK ? 1u : 0u);
    if (!c.db || c.db->empty()) {
      EXPECT_EQ(info.dataSetCount, 0u);
      EXPECT_EQ(info.databaseVersion, 0u);
    }
  }
}

// `writable` and `notWritableReason` say what the extended writers do: a deletion of a track the
// database does not hold goes as far as the writers' own checks and stops there with 12, or
// refuses with the reason reported.
TEST_F(DeviceInfoTest, WritableIsWhatTheWritersDo) {
  auto damaged = database;
  test::SetU32(damaged, 8, test::U32At(damaged, 8) + 1);
  auto hashed = test::WithHeaderLength(database, 244);
  hashed[48] = std::byte{1};
  hashed[88] = std::byte{0x42};
  struct Case {
    const char* what;
    std::optional<test::ByteVector> db;
    const char* model;  // null: no SysInfo
  };
  const Case cases[] = {
      {"a plain model", database, "xA446"},
      {"a classic with a clean header", database, "xC297"},
      {"a nano of the 7th generation", database, "xD480"},
      {"a shuffle", database, "xC584"},
      {"no model, a header that names a signature", hashed, nullptr},
      {"no model, a clean header", database, nullptr},
      {"a plain model, a header that names a signature", hashed, "xA446"},
      {"a damaged database", damaged, "xA446"},
      {"no database", std::nullopt, "xA446"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::RemoveFile(test::DatabasePath(root));
    if (c.db) {
      ASSERT_TRUE(test::WriteBytes(test::DatabasePath(root), *c.db));
    }
    test::RemoveFile(Join(root, u"iPod_Control\\Device\\SysInfo"));
    if (c.model != nullptr) PutSysInfo(std::string("ModelNumStr: ") + c.model + "\n");
    const auto info = Ask();
    const std::int32_t expected = info.writable == 1
                                      ? QO_RESULT_NO_SUCH_TRACK
                                      : static_cast<std::int32_t>(info.notWritableReason);
    EXPECT_EQ(KvDeleteTrack(Q(root), 999999, nullptr), expected);
    if (c.db) {
      EXPECT_EQ(test::ReadBytes(test::DatabasePath(root)), c.db) << "nothing changed";
    }
  }
}

// A volume that takes no writes fails the writers' copy (3) once their own checks pass; an
// earlier reason still comes first.
TEST_F(DeviceInfoTest, AReadOnlyVolumeIsNotWritable) {
  auto damaged = database;
  test::SetU32(damaged, 8, test::U32At(damaged, 8) + 1);
  struct Case {
    const char* what;
    const test::ByteVector& db;
    const char* model;
    std::uint32_t reason;
  };
  const Case cases[] = {
      {"a plain database", database, "xA446", QO_RESULT_COPY_FAILED},
      {"a damaged database", damaged, "xA446", QO_RESULT_DAMAGED},
      {"hash58 without a key", database, "xC297", QO_RESULT_KEY_UNKNOWN},
      {"hash72", database, "xC062", QO_RESULT_UNSUPPORTED},
  };
  platform::FaultPlatform faults(platform::Native());
  faults.OverrideReadOnly(true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(test::WriteBytes(test::DatabasePath(root), c.db));
    PutSysInfo(std::string("ModelNumStr: ") + c.model + "\n");
    const test::InstalledPlatform installed(faults);
    const auto info = Ask();
    EXPECT_EQ(info.writable, 0u);
    EXPECT_EQ(info.notWritableReason, c.reason);
  }
}

#ifndef _WIN32
// The emulated read-only volume refuses every write, as a real one does: the add then fails with
// the reason reported, and nothing on the device changes.
TEST_F(DeviceInfoTest, TheReasonForAReadOnlyVolumeIsWhatTheAddGives) {
  PutSysInfo("ModelNumStr: xA446\n");
  ASSERT_TRUE(MakeFolder(Join(root, u"iPod_Control\\Music")));
  ASSERT_TRUE(MakeFolder(Join(root, u"iPod_Control\\Music\\F00")));
  const auto media = env.Mount('H', DriveType::Fixed);
  const auto source = Join(media, u"Song.mp3");
  ASSERT_TRUE(test::WriteBytes(source, test::DataFile("cbr128-stereo-plain.mp3")));
  EXPECT_EQ(Ask().writable, 1u);

  auto& emulated = platform::EmulatedPlatform::Instance();
  emulated.SetVolumeReadOnly('E', true);
  const auto info = Ask();
  const auto result = KvAddTrack(Q(source), nullptr, Q(root), nullptr, nullptr, nullptr);
  emulated.SetVolumeReadOnly('E', false);
  EXPECT_EQ(info.writable, 0u);
  EXPECT_EQ(info.notWritableReason, static_cast<std::uint32_t>(QO_RESULT_COPY_FAILED));
  EXPECT_EQ(result, QO_RESULT_COPY_FAILED);
  EXPECT_EQ(test::ReadBytes(test::DatabasePath(root)), database);
  EXPECT_FALSE(test::Exists(Join(root, u"iPod_Control\\iTunes\\iTunesDB.bak")));
}
#endif

TEST_F(DeviceInfoTest, CountsTheMusicFoldersAndReportsTheSpace) {
  for (const char16_t* folder :
       {u"iPod_Control\\Music", u"iPod_Control\\Music\\F00", u"iPod_Control\\Music\\F01",
        u"iPod_Control\\Music\\f02", u"iPod_Control\\Music\\F1", u"iPod_Control\\Music\\G00",
        u"iPod_Control\\Music\\F000"}) {
    ASSERT_TRUE(MakeFolder(Join(root, folder)));
  }
  ASSERT_TRUE(WriteText(Join(root, u"iPod_Control\\Music\\F03"), "a file, not a folder"));
  // Fixed volume figures: a real volume's free space moves while other programs write.
  platform::FaultPlatform faults(platform::Native());
  faults.OverrideVolume({(5ull << 30) + 123, (3ull << 40) + (1 << 20) - 1});
  DeviceInfo info{};
  {
    const test::InstalledPlatform installed(faults);
    info = Ask();
  }
  EXPECT_EQ(info.musicFolderCount, 3u);
  EXPECT_EQ(info.freeMb, 5 * 1024);
  EXPECT_EQ(info.totalMb, 3 * 1024 * 1024);
}

TEST_F(DeviceInfoTest, FindsTheDeviceWhenNoDriveIsGiven) {
  PutSysInfo("ModelNumStr: xA446\n");
  DeviceInfo info = Fresh();
  ASSERT_EQ(KvGetDeviceInfo(nullptr, &info), QO_RESULT_OK);
  EXPECT_EQ(Text(info.root), "E:\\");
  EXPECT_EQ(info.family, 1u);
  info = Fresh();
  ASSERT_EQ(KvGetDeviceInfo(Q(u""), &info), QO_RESULT_OK);
  EXPECT_EQ(Text(info.root), "E:\\");
}

// A refused call leaves the host's record exactly as it was.
TEST_F(DeviceInfoTest, NoDeviceAndBadRecordsAreRefusedWithTheRecordUntouched) {
  const auto fixed = env.Mount('H', DriveType::Fixed);
  ASSERT_TRUE(MakeFolder(Join(fixed, u"iPod_Control")));  // no iTunes folder: no device
  struct Case {
    const char* what;
    std::u16string drive;
    std::uint32_t structSize;
    std::int32_t result;
  };
  const Case cases[] = {
      {"a drive that is no device", fixed, sizeof(DeviceInfo), QO_RESULT_NO_DEVICE},
      {"a root longer than a drive root", u"E:\\\\\\\\\\\\\\\\", sizeof(DeviceInfo),
       QO_RESULT_BAD_ARGUMENT},
      {"a size of 0", root, 0, QO_RESULT_BAD_ARGUMENT},
      {"a size one short", root, sizeof(DeviceInfo) - 1, QO_RESULT_BAD_ARGUMENT},
      {"a larger size", root, sizeof(DeviceInfo) + 8, QO_RESULT_BAD_ARGUMENT},
  };
  for (const auto& c : cases) {
    DeviceInfo info = Fresh();
    info.structSize = c.structSize;
    DeviceInfo before;
    std::memcpy(&before, &info, sizeof(info));
    log.Clear();
    EXPECT_EQ(KvGetDeviceInfo(Q(c.drive), &info), c.result) << c.what;
    EXPECT_EQ(std::memcmp(&before, &info, sizeof(info)), 0) << c.what;
    const auto lines = env.OwnLines(log);
    ASSERT_EQ(lines.size(), 2u) << c.what;
    EXPECT_EQ(lines[0], u"In the function of KvGetDeviceInfo.\r");
    EXPECT_EQ(lines[1], c.result == QO_RESULT_NO_DEVICE ? u"KvGetDeviceInfo error: no device.\r"
                                                        : u"KvGetDeviceInfo error: bad argument.\r")
        << c.what;
  }
  EXPECT_EQ(KvGetDeviceInfo(Q(root), nullptr), QO_RESULT_BAD_ARGUMENT);
}

TEST(DeviceInfoWithoutDevice, NoDeviceAmongTheDrivesIsResult4) {
  test::DriveEnv env;
  env.Mount('E', DriveType::Removable);
  DeviceInfo info = Fresh();
  EXPECT_EQ(KvGetDeviceInfo(nullptr, &info), QO_RESULT_NO_DEVICE);
}

}  // namespace
}  // namespace halyard
