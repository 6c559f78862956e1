// Writes to a device that checks hash58 over its database: every writer signs with the key the
// device's files (or its disk) give, and none of the extended ones changes anything when that
// key is missing or does not reproduce the signature already on the device.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Qo_Halyard.h"
#include "signing/hash58.h"
#include "support/gpod_peer.h"
#include "support/test_data.h"
#include "transfer/add_fixture.h"
#ifndef _WIN32
#include <unistd.h>

#include "platform/emulated/emulated_platform.h"
#endif

namespace halyard::test {
namespace {

constexpr char kGuid[] = "000A27001A2B3C4D";
constexpr char kOtherGuid[] = "0123456789ABCDEF";

signing::Hash58Key Key(std::string_view guid) {
  return signing::DeriveHash58Key(*signing::ParseGuid(guid));
}

bool SignedWith(const ByteVector& image, std::string_view guid) {
  return signing::VerifyHash58(image, Key(guid));
}

std::string ClassicSysInfo(std::string_view guid) {
  std::string text = "ModelNumStr: xB147\n";
  if (!guid.empty()) text += "FirewireGuid: 0x" + std::string(guid) + "\n";
  return text;
}

std::string ExtendedPlist(std::string_view guid) {
  return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>ModelNumStr</key><string>xB147"
         "</string><key>FireWireGUID</key><string>" +
         std::string(guid) + "</string></dict></plist>";
}

class SignedWrite : public AddFixture, public ::testing::Test {
 protected:
  void SetUp() override {
    DatabaseShape shape;
    shape.dataSetCount = 4;
    shape.tracks = SimpleTracks(2);
    MakeDevice(BuildDatabase(shape).bytes);
    MakeMusicFolders();
    MakeFolder(root + u"iPod_Control\\Device");
    MakeFolder(music + u"F00");
    ASSERT_TRUE(WriteBytes(music + u"F00\\T1.mp3", Pattern(10)));
    ASSERT_TRUE(WriteBytes(music + u"F00\\T2.mp3", Pattern(10)));
    source = media + u"Song.mp3";
    ASSERT_TRUE(WriteBytes(source, DataFile("cbr64-mono.mp3")));
    PutSysInfo(ClassicSysInfo(kGuid));
  }
  void TearDown() override { SetSerial(""); }

  void PutSysInfo(const std::string& text) {
    ASSERT_TRUE(WriteText(root + u"iPod_Control\\Device\\SysInfo", text));
  }
  void PutExtended(const std::string& text) {
    ASSERT_TRUE(WriteText(root + u"iPod_Control\\Device\\SysInfoExtended", text));
  }
  // The serial number drive E:'s disk reports; false where the test cannot set one (Windows).
  static bool SetSerial(const std::string& serial) {
#ifdef _WIN32
    return serial.empty();
#else
    platform::EmulatedPlatform::Instance().SetDiskSerialNumber('E', serial);
    return true;
#endif
  }

  std::int32_t ExtendedAdd() {
    return WithPlatform(
        faults, [&] { return KvAddTrack(Q(source), nullptr, Q(root), nullptr, nullptr, nullptr); });
  }
  std::int32_t ExtendedDelete(std::int32_t id) {
    return WithPlatform(faults, [&] { return KvDeleteTrack(Q(root), id, nullptr); });
  }
  std::int32_t UpdateRating(std::int32_t id) {
    return WithPlatform(faults, [&] {
      return KvUpdateTrack(Q(root), id, nullptr, QO_FIELD_RATING, 60, nullptr, nullptr);
    });
  }
  std::int32_t DeleteMusic(std::int32_t id) {
    return WithPlatform(faults, [&] { return KvDeleteMusicEx(Q(root), id, nullptr, nullptr); });
  }
  DeviceInfo Info() {
    DeviceInfo info{};
    info.structSize = sizeof info;
    EXPECT_EQ(WithPlatform(faults, [&] { return KvGetDeviceInfo(Q(root), &info); }), 0);
    return info;
  }

  std::u16string source;
};

TEST_F(SignedWrite, EveryWriterSignsWithTheKeyFound) {
  ASSERT_EQ(Info().writable, 1u);
  ASSERT_EQ(ExtendedAdd(), QO_RESULT_OK);
  // The header grew to hold the signature; every other record follows it.
  ByteVector image = Database();
  EXPECT_EQ(U32At(image, 4), 0xF4u);
  EXPECT_TRUE(SignedWith(image, kGuid));
  EXPECT_TRUE(CheckDatabase(image).Consistent()) << CheckDatabase(image).Report();

  EXPECT_EQ(ExtendedDelete(1), QO_RESULT_OK);
  EXPECT_TRUE(SignedWith(Database(), kGuid));
  EXPECT_EQ(Add(Source(u"other.mp3", 4000)), QO_WRITE_OK);
  EXPECT_TRUE(SignedWith(Database(), kGuid));
  EXPECT_EQ(DeleteMusic(2), QO_DELETE_OK);
  EXPECT_TRUE(SignedWith(Database(), kGuid));
  const std::int32_t members[] = {3};
  std::uint64_t playlistId = 0;
  EXPECT_EQ(WithPlatform(faults,
                         [&] {
                           return KvCreatePlaylist(Q(root), Q(u"Signed"), members, 1, &playlistId,
                                                   nullptr);
                         }),
            QO_RESULT_OK);
  EXPECT_TRUE(SignedWith(Database(), kGuid));
  EXPECT_EQ(UpdateRating(3), QO_RESULT_OK);
  image = Database();
  EXPECT_TRUE(SignedWith(image, kGuid));
  EXPECT_EQ(CheckDatabase(image).TrackIds().size(), 2u);
  if (Gpod::Available()) {
    std::string error;
    EXPECT_TRUE(Gpod::Parse(image, &error)) << error;
  }
}

// SysInfoExtended's GUID before SysInfo's, and either before the disk's serial number, which
// counts only as 16 hex digits.
TEST_F(SignedWrite, TheKeyComesFromTheFirstSourceThatStatesOne) {
  struct Case {
    const char* what;
    const char* extended;  // GUID in SysInfoExtended, or null for no file
    const char* sysInfo;   // GUID in SysInfo ("" for none)
    const char* serial;
    const char* used;  // the GUID signed with, or null for a refusal
  };
  const Case cases[] = {
      {"SysInfoExtended first", kOtherGuid, kGuid, "FEDCBA9876543210", kOtherGuid},
      {"then SysInfo", nullptr, kGuid, "FEDCBA9876543210", kGuid},
      {"then the serial number", nullptr, "", "fedcba9876543210", "FEDCBA9876543210"},
      {"a serial number of other digits", nullptr, "", "8J9501X2Y3Z", nullptr},
      {"a short serial number", nullptr, "", "FEDCBA98765432", nullptr},
      {"none at all", nullptr, "", "", nullptr},
  };
  const ByteVector original = Database();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!SetSerial(c.serial)) continue;
    ASSERT_TRUE(WriteBytes(DatabasePath(root), original));
    RemoveFile(root + u"iPod_Control\\Device\\SysInfoExtended");
    if (c.extended != nullptr) PutExtended(ExtendedPlist(c.extended));
    PutSysInfo(ClassicSysInfo(c.sysInfo));
    const DeviceInfo info = Info();
    EXPECT_EQ(FromQo(info.firewireGuid), c.used == nullptr ? u"" : Utf16(c.used));
    if (c.used == nullptr) {
      EXPECT_EQ(info.notWritableReason, static_cast<std::uint32_t>(QO_RESULT_KEY_UNKNOWN));
      EXPECT_EQ(ExtendedAdd(), QO_RESULT_KEY_UNKNOWN);
      EXPECT_EQ(Database(), original);
    } else {
      EXPECT_EQ(info.writable, 1u);
      ASSERT_EQ(ExtendedDelete(2), QO_RESULT_OK);
      EXPECT_TRUE(SignedWith(Database(), c.used));
    }
  }
}

// A key that does not reproduce the signature on the device is a wrong key: the extended writers
// change nothing; the first seven write as they did before any signing (unsigned).
TEST_F(SignedWrite, AWrongKeyChangesNothingOrWritesAsBefore) {
  ASSERT_EQ(ExtendedDelete(2), QO_RESULT_OK);  // signed with kGuid
  const ByteVector signedImage = Database();
  ASSERT_TRUE(SignedWith(signedImage, kGuid));
  PutSysInfo(ClassicSysInfo(kOtherGuid));
  const Tree before = Snapshot(root);
  EXPECT_EQ(Info().notWritableReason, static_cast<std::uint32_t>(QO_RESULT_KEY_UNKNOWN));
  EXPECT_EQ(ExtendedAdd(), QO_RESULT_KEY_UNKNOWN);
  EXPECT_EQ(ExtendedDelete(1), QO_RESULT_KEY_UNKNOWN);
  EXPECT_EQ(UpdateRating(1), QO_RESULT_KEY_UNKNOWN);
  EXPECT_EQ(Snapshot(root), before) << Describe(Snapshot(root));

  ASSERT_EQ(DeleteMusic(1), QO_DELETE_OK);
  const ByteVector withWrongKey = Database();
  EXPECT_FALSE(SignedWith(withWrongKey, kOtherGuid));
  // The same deletion on the same database with no SysInfo at all.
  ASSERT_TRUE(WriteBytes(DatabasePath(root), signedImage));
  RemoveFile(root + u"iPod_Control\\Device\\SysInfo");
  ASSERT_EQ(DeleteMusic(1), QO_DELETE_OK);
  EXPECT_EQ(withWrongKey, Database());
}

// Databases of real classics written by the device's own software: their GUIDs are not known, so
// any GUID given is a wrong one.
TEST_F(SignedWrite, RealSignedDatabasesAreRefusedWithAnyGuid) {
  for (const char* name :
       {"mytunes-iTunesDB", "mytunes-iTunesDB_shuffle", "raleigh-2025-04-21_iTunesDB-4"}) {
    const std::string path = RealWorldPath(std::string("databases/") + name);
    if (path.empty()) GTEST_SKIP() << "no real-world files";
    const ByteVector real = FileBytes(path);
    ASSERT_TRUE(signing::CarriesHash58(real)) << name;
    for (const char* guid : {kGuid, "0000000000000000"}) {
      for (const bool model : {true, false}) {
        SCOPED_TRACE(std::string(name) + " " + guid + (model ? " classic" : " header only"));
        MakeDevice(real);
        PutSysInfo(model ? ClassicSysInfo(guid) : "FirewireGuid: 0x" + std::string(guid) + "\n");
        const Tree before = Snapshot(root);
        EXPECT_EQ(Info().notWritableReason, static_cast<std::uint32_t>(QO_RESULT_KEY_UNKNOWN));
        EXPECT_EQ(ExtendedAdd(), QO_RESULT_KEY_UNKNOWN);
        EXPECT_EQ(ExtendedDelete(1), QO_RESULT_KEY_UNKNOWN);
        EXPECT_EQ(UpdateRating(1), QO_RESULT_KEY_UNKNOWN);
        EXPECT_EQ(Snapshot(root), before);
      }
    }
  }
}

// libgpod signs a database for a device whose SysInfo states its GUID: the library accepts that
// signature, signs the same bytes identically, and writes over that database signed again.
TEST_F(SignedWrite, AgreesWithLibgpodsSignature) {
#ifdef _WIN32
  GTEST_SKIP() << "libgpod writes for a device folder of this machine";
#else
  if (!Gpod::Available()) GTEST_SKIP() << "no libgpod";
  // A folder of this process's own: other suites may run beside this one.
  const auto mount =
      std::filesystem::temp_directory_path() / ("halyard-gpod-" + std::to_string(::getpid()));
  std::filesystem::create_directories(mount / "iPod_Control" / "Device");
  std::filesystem::create_directories(mount / "iPod_Control" / "iTunes");
  {
    std::ofstream sysInfo(mount / "iPod_Control" / "Device" / "SysInfo");
    sysInfo << ClassicSysInfo(kGuid);
  }
  GpodWriteOptions options;
  options.generate = 12;
  options.mountPoint = mount.string();
  const auto written =
      Gpod::Write({{"Listed", ":iPod_Control:Music:F00:T1.mp3", 1000, "MPEG audio file"}}, options);
  std::filesystem::remove_all(mount);
  ASSERT_TRUE(written);
  ASSERT_TRUE(signing::CarriesHash58(*written));
  EXPECT_TRUE(SignedWith(*written, kGuid));
  ByteVector ours = *written;
  ASSERT_TRUE(signing::SignHash58(ours, Key(kGuid)));
  EXPECT_EQ(ours, *written);

  MakeDevice(*written);
  ASSERT_EQ(ExtendedAdd(), QO_RESULT_OK);
  EXPECT_TRUE(SignedWith(Database(), kGuid));
  std::string error;
  EXPECT_TRUE(Gpod::Parse(Database(), &error)) << error;
#endif
}

}  // namespace
}  // namespace halyard::test
