/*
 * Checks the generation answer, which rests on the signed 32-bit count at byte 20 of the database
 * file: 5 or more gives 1, anything lower gives 0, and -1 means that no count could be read. Each
 * test puts a file on the fixture's device and then asks, so a change to the file must come before
 * the call.
 */
#include "itdb/device_fixture.h"
#include "ops/operations.h"
#include "text/utf8.h"

namespace halyard {
namespace {

using test::DeviceTest;

class GenerationTest : public DeviceTest {};

TEST_F(GenerationTest, AnswersFromTheDataSetCount) {
  struct Case {
    std::int32_t dataSetCount;
    std::int32_t expected;
  };
  // Signed: a negative count is no later kind.
  const Case cases[] = {{2, 0}, {3, 0}, {4, 0}, {5, 1}, {6, 1}, {8, 1}, {0, 0}, {-1, 0}};
  // One database serves all the cases and only its count is overwritten, so nothing else can
  // account for a different answer.
  auto db = test::BuildDatabase({.dataSetCount = 3, .tracks = test::SimpleTracks(2)});
  for (const auto& c : cases) {
    test::SetU32(db.bytes, 20, static_cast<std::uint32_t>(c.dataSetCount));
    Install(db);
    log.Clear();
    EXPECT_EQ(ops::GetIpodGeneration(), c.expected) << "dataSetCount " << c.dataSetCount;
    for (const auto& line : Lines()) {
      EXPECT_EQ(line.find(u"failed"), std::u16string::npos) << ToUtf8(line);
    }
  }
}

// The shortest file that still holds the whole count; 7 is at least 5, hence 1, although the text
// carries no database tag.
TEST_F(GenerationTest, AnyFileOf24BytesIsAnsweredFromBytes20To23) {
  auto bytes = test::Bytes("not a database at all!!!");
  ASSERT_EQ(bytes.size(), 24u);
  test::SetU32(bytes, 20, 7);
  Install(bytes);
  EXPECT_EQ(ops::GetIpodGeneration(), 1);
}

TEST_F(GenerationTest, FileTooShortForTheCountIsUnread) {
  for (std::size_t size : {0, 1, 23}) {
    Install(std::vector<std::byte>(size, std::byte{9}));
    log.Clear();
    EXPECT_EQ(ops::GetIpodGeneration(), -1) << size << " bytes";
    ASSERT_FALSE(Lines().empty());
    EXPECT_EQ(Lines().back(),
              u"Write to iPod error: read DB file failed: E:\\iPod_Control\\iTunes\\iTunesDB\r");
  }
}

TEST_F(GenerationTest, NoDeviceOrNoDatabaseIsNoAnswer) {
  EXPECT_EQ(ops::GetIpodGeneration(), -1) << "E: holds no device";
  EXPECT_EQ(Lines().back(), u"Delete file from iPod error: Can't find iPod.\r");
  env.MakeDevice(root);
  EXPECT_EQ(ops::GetIpodGeneration(), -1) << "device without its database";
}

TEST_F(GenerationTest, AnswersForTheFirstDeviceInDriveOrder) {
  auto later = test::BuildDatabase({.dataSetCount = 5, .tracks = test::SimpleTracks(1)});
  // G: holds a count of 5 and would answer 1, so the 0 below can only come from E:.
  const auto g = env.Mount('G', platform::DriveType::Removable);
  env.MakeDevice(g, later.bytes);
  Install(test::BuildDatabase({.dataSetCount = 2}));
  EXPECT_EQ(ops::GetIpodGeneration(), 0);
  EXPECT_EQ(KvGetIpodGeneration(), 0) << "the export answers the same";
}

}  // namespace
}  // namespace halyard
