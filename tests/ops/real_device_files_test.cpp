// KvGetDeviceInfo over the SysInfo and SysInfoExtended files of real devices, one of every
// family, each alone on a device (as recent desktop software often leaves only the extended
// file) and the pairs that came from one device together.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "Qo_Halyard.h"
#include "support/db_builder.h"
#include "support/drive_env.h"
#include "support/test_data.h"
#include "text/utf8.h"

namespace halyard {
namespace {

using platform::DriveType;

// Writes real SysInfo and SysInfoExtended files onto a mounted test drive, asks KvGetDeviceInfo
// about it and compares the answer with a table keyed by stored file name. One test tries each
// known file alone, the other puts both files of a pair there together. Both go through Put, Ask
// and Check. The device and its two-track database are set up once per test, so a file put there
// stays until it is overwritten or removed.
template <std::size_t N>
std::string Text(const QoChar (&field)[N]) {
  std::u16string units;
  // Stops at the first zero or at the end of the array, so a field without a terminator is not
  // read past its N units.
  for (std::size_t i = 0; i < N && field[i] != 0; ++i) {
    units.push_back(static_cast<char16_t>(field[i]));
  }
  return ToUtf8(units);
}

// The table rows fill this by position, so the order of the fields matters: {3, 5, kHash72, 1,
// ...} means family 3, generation 5, a hash72 signature and video support.
struct Expected {
  std::uint32_t family, generation, signature, video;
  const char* name;
  const char* firmware;
};

constexpr std::uint32_t kPlain = QO_SIGNATURE_NONE;
constexpr std::uint32_t kHash58 = QO_SIGNATURE_HASH58;
constexpr std::uint32_t kHash72 = QO_SIGNATURE_HASH72;
constexpr std::uint32_t kHashAb = QO_SIGNATURE_HASH_AB;
constexpr std::uint32_t kShuffle = QO_SIGNATURE_SHUFFLE;

// Keyed by the stored name without its "ipodsysinfo-" prefix.
const std::map<std::string, Expected>& ExpectedByFile() {
  // Built on the first call and shared afterwards. Callers compare an iterator from one call with
  // end() from another, which is valid only because both calls return the same map.
  static const std::map<std::string, Expected> expected = {
      {"iPod_3rd_generation-SysInfo", {1, 3, kPlain, 0, "iPod 10 GB (3rd generation)", "2.3"}},
      {"iPod_4th_generation-SysInfo", {1, 4, kPlain, 0, "iPod 20 GB (4th generation)", "3.1.1"}},
      {"iPod_4th_generation-SysInfoExtended.plist",
       {1, 4, kPlain, 0, "iPod (4th generation)", "3.1.1"}},
      {"iPod_4th_generation-Photo_SysInfo",
       {1, 4, kPlain, 0, "iPod photo 30 GB (4th generation)", "1.2.1"}},
      {"iPod_4th_generation-Photo_SysInfoExtended.plist",
       {1, 4, kPlain, 0, "iPod photo (4th generation)", "1.2.1"}},
      {"iPod_5th_generation-SysInfoExtended.plist",
       {1, 5, kPlain, 1, "iPod with video (5th generation)", "1.3"}},
      {"iPod_6th_generation-SysInfoExtended.plist",
       {1, 6, kHash58, 1, "iPod classic (6th generation)", "1.1.2"}},
      {"iPod_6th_generation-Late_2009_SysInfoExtended.plist",
       {1, 7, kHash58, 1, "iPod classic (7th generation)", "2.0.5"}},
      {"iPod_mini_1st_generation-SysInfo",
       {2, 1, kPlain, 0, "iPod mini 4 GB silver (1st generation)", "1.4.1"}},
      {"iPod_mini_1st_generation-SysInfoExtended.plist",
       {2, 1, kPlain, 0, "iPod mini (1st generation)", "1.4.1"}},
      {"iPod_mini_2nd_generation-SysInfo",
       {2, 2, kPlain, 0, "iPod mini 4 GB blue (2nd generation)", "1.4.1"}},
      {"iPod_mini_2nd_generation-SysInfoExtended.plist",
       {2, 2, kPlain, 0, "iPod mini (2nd generation)", "1.4.1"}},
      {"iPod_nano_1st_generation-SysInfoExtended.plist",
       {3, 1, kPlain, 0, "iPod nano (1st generation)", "1.3.1"}},
      {"iPod_nano_2nd_generation-SysInfoExtended.plist",
       {3, 2, kPlain, 0, "iPod nano (2nd generation)", "1.1.3"}},
      {"iPod_nano_3rd_generation-SysInfoExtended.plist",
       {3, 3, kHash58, 1, "iPod nano (3rd generation)", "1.1.3"}},
      {"iPod_nano_4th_generation-SysInfoExtended.plist",
       {3, 4, kHash58, 1, "iPod nano (4th generation)", "1.0.4"}},
      // States DBVersion 3, yet reads only the compressed database and its SQLite files.
      {"iPod_nano_5th_generation-SysInfoExtended_SCSI.plist",
       {3, 5, kHash72, 1, "iPod nano (5th generation)", "1.0.2"}},
      {"iPod_nano_5th_generation-SysInfoExtended_USB.plist",
       {3, 5, kHash72, 1, "iPod nano (5th generation)", "1.0.2"}},
      {"iPod_nano_6th_generation-SysInfoExtended_SCSI.plist",
       {3, 6, kHashAb, 1, "iPod nano (6th generation)", "1.2"}},
      {"iPod_nano_6th_generation-SysInfoExtended_USB.plist",
       {3, 6, kHashAb, 1, "iPod nano (6th generation)", "1.2"}},
      {"iPod_nano_7th_generation-SysInfoExtended_SCSI.plist",
       {3, 7, kHashAb, 1, "iPod nano (7th generation)", "1.0.4"}},
      {"iPod_nano_7th_generation-SysInfoExtended_USB.plist",
       {3, 7, kHashAb, 1, "iPod nano (7th generation)", "1.0.4"}},
      {"iPod_shuffle_1st_generation-SysInfoExtended.plist",
       {4, 1, kShuffle, 0, "iPod shuffle (1st generation)", "1.1.5"}},
      {"iPod_shuffle_2nd_generation-SysInfoExtended.plist",
       {4, 2, kShuffle, 0, "iPod shuffle (2nd generation)", "1.0.2"}},
      {"iPod_shuffle_3rd_generation-SysInfoExtended.plist",
       {4, 3, kShuffle, 0, "iPod shuffle (3rd generation)", "1.1"}},
      {"iPod_shuffle_4th_generation-SysInfoExtended.plist",
       {4, 4, kShuffle, 0, "iPod shuffle (4th generation)", "1.0.1"}},
  };
  return expected;
}

class RealDeviceFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    files = test::RealWorldFiles("sysinfo");
    // Skipping here returns before the device is built, and googletest then does not run the test
    // body.
    if (files.empty()) GTEST_SKIP() << "no real SysInfo files beside the checkout";
    env.MakeDevice(root, database);
    ASSERT_TRUE(test::MakeFolder(test::Join(root, u"iPod_Control\\Device")));
  }

  // Puts the real file `path` on the device under the name the device gives it.
  void Put(const std::string& path) {
    // Both kinds of name contain "SysInfo", so the longer word has to decide. The SCSI and USB
    // variants of one model both land on the same SysInfoExtended name.
    const bool extended = path.find("SysInfoExtended") != std::string::npos;
    ASSERT_TRUE(
        test::WriteBytes(test::Join(root, extended ? kExtended : kSysInfo), test::FileBytes(path)));
  }

  DeviceInfo Ask() {
    DeviceInfo info;
    // Fills the struct with a pattern so that a field the call leaves unwritten reads as
    // 0xA5A5A5A5 and not as a plausible zero. structSize has to be set after this, or the fill
    // would overwrite it.
    std::memset(&info, 0xA5, sizeof(info));
    info.structSize = sizeof(DeviceInfo);
    EXPECT_EQ(KvGetDeviceInfo(reinterpret_cast<const QoChar*>(root.c_str()), &info), QO_RESULT_OK);
    return info;
  }

  // Uses EXPECT throughout, so one run reports every field that differs for a file.
  static void Check(const DeviceInfo& info, const Expected& e) {
    EXPECT_EQ(info.family, e.family);
    EXPECT_EQ(info.generation, e.generation);
    EXPECT_EQ(info.signature, e.signature);
    EXPECT_EQ(info.supportsVideo, e.video);
    EXPECT_EQ(Text(info.modelName), e.name);
    EXPECT_EQ(Text(info.firmwareVersion), e.firmware);
    // A device whose database must carry what the library does not write is never called
    // writable: that database would show as "No Music" on it. hash58 is signed with the GUID
    // that every real file states (the database on the test device is not signed yet); a
    // shuffle gets its iTunesSD with the database.
    const bool written = e.signature == kPlain || e.signature == kHash58 || e.signature == kShuffle;
    // A hash58 row expects writable 1 and reason 0; a hash72 or hashAB row expects writable 0 and
    // QO_RESULT_UNSUPPORTED.
    EXPECT_EQ(info.writable, written ? 1u : 0u);
    EXPECT_EQ(info.notWritableReason,
              written ? 0u : static_cast<std::uint32_t>(QO_RESULT_UNSUPPORTED));
    // The table holds no GUID, so only the length is checked: 16 hex digits for 64 bits.
    EXPECT_EQ(Text(info.firewireGuid).size(), 16u);
    // Comes from the database built below with two tracks, whichever SysInfo file is on the
    // device.
    EXPECT_EQ(info.trackCount, 2u);
  }

  static constexpr char16_t kSysInfo[] = u"iPod_Control\\Device\\SysInfo";
  static constexpr char16_t kExtended[] = u"iPod_Control\\Device\\SysInfoExtended";

  std::vector<std::string> files;
  test::DriveEnv env;
  // Members are initialised in the order declared, so env must stay above root, which mounts its
  // drive through it.
  std::u16string root = env.Mount('E', DriveType::Removable);
  test::ByteVector database =
      test::BuildDatabase({.dataSetCount = 3, .tracks = test::SimpleTracks(2)}).bytes;
};

std::string StoredName(const std::string& path) {
  // A path without a slash is kept whole: find_last_of gives npos, and npos + 1 wraps to 0.
  const std::string name = path.substr(path.find_last_of('/') + 1);
  const std::string prefix = "ipodsysinfo-";
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  // "ipodsysinfo-iPod_3rd_generation-SysInfo" becomes "iPod_3rd_generation-SysInfo", and a name
  // without the prefix is returned as it is.
  return name.rfind(prefix, 0) == 0 ? name.substr(prefix.size()) : name;
}

TEST_F(RealDeviceFilesTest, EachFileAloneTellsTheDeviceAndWhatItsDatabaseNeeds) {
  std::size_t described = 0;
  for (const auto& path : files) {
    const std::string name = StoredName(path);
    SCOPED_TRACE(name);
    const auto expected = ExpectedByFile().find(name);
    if (expected == ExpectedByFile().end()) continue;  // a file of another kind
    // Both names are cleared, whichever kind comes next, because a file left from the previous
    // pass would be read along with the new one and could supply its values.
    test::RemoveFile(test::Join(root, kSysInfo));
    test::RemoveFile(test::Join(root, kExtended));
    Put(path);
    Check(Ask(), expected->second);
    ++described;
  }
  // Files without a row are skipped silently, so this count is what notices a row whose file is
  // absent: with one of the 26 gone, 25 is compared with 26.
  EXPECT_EQ(described, ExpectedByFile().size()) << "a real file is missing from the folder";
}

// SysInfo names the model; where both files state a value, the extended file's wins.
TEST_F(RealDeviceFilesTest, APairFromOneDeviceNamesTheModel) {
  const std::pair<const char*, const char*> pairs[] = {
      {"iPod_4th_generation-SysInfo", "iPod_4th_generation-SysInfoExtended.plist"},
      {"iPod_4th_generation-Photo_SysInfo", "iPod_4th_generation-Photo_SysInfoExtended.plist"},
      {"iPod_mini_1st_generation-SysInfo", "iPod_mini_1st_generation-SysInfoExtended.plist"},
      {"iPod_mini_2nd_generation-SysInfo", "iPod_mini_2nd_generation-SysInfoExtended.plist"},
  };
  // Nothing is removed between pairs. That works because each pair has one plain and one extended
  // name and so overwrites both files of the pair before it.
  for (const auto& [plain, extended] : pairs) {
    SCOPED_TRACE(plain);
    for (const auto& path : files) {
      const std::string name = StoredName(path);
      // The order in which the two files turn up does not matter: they go to different names, and
      // the device is asked only after the whole list has been gone through.
      if (name == plain || name == extended) Put(path);
    }
    // The plain file's row is the one expected, since it has the fuller name: "iPod 20 GB (4th
    // generation)" where the extended file alone gives "iPod (4th generation)".
    Check(Ask(), ExpectedByFile().at(plain));
  }
}

}  // namespace
}  // namespace halyard
