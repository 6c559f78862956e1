#include <gtest/gtest.h>

#include <vector>

#include "platform/file.h"
#include "support/drive_env.h"
#include "support/fault_platform.h"
#include "support/installed_platform.h"

namespace halyard {
namespace {

class FileTest : public ::testing::Test {
 protected:
  test::DriveEnv env;
  std::u16string root = env.Mount('E', platform::DriveType::Removable);
};

TEST_F(FileTest, ReadModeOpensExistingFilesOnlyAndWriteModeTruncates) {
  const auto path = root + u"f";
  File reader;
  EXPECT_FALSE(reader.Open(path.c_str()));
  EXPECT_FALSE(reader.IsOpen()) << "a failed open holds no handle";
  EXPECT_EQ(reader.Read(nullptr, 4), 0u) << "no handle: nothing read";
  EXPECT_EQ(reader.Size(), 0xFFFFFFFFu);

  ASSERT_TRUE(test::WriteText(path, "longer old contents"));
  {
    File writer;
    writer.SetWriteMode(FileMode::Write);
    ASSERT_TRUE(writer.Open(path.c_str()));
    ASSERT_TRUE(writer.Write("new", 3));
    EXPECT_TRUE(writer.Flush());
  }
  EXPECT_EQ(test::ReadBytes(path), test::Bytes("new"));
  ASSERT_TRUE(reader.Open(path.c_str()));
  EXPECT_EQ(reader.Size(), 3u);
  char buffer[8] = {};
  EXPECT_EQ(reader.Read(buffer, 8), 3u) << "a read at the end delivers what there is";
}

TEST_F(FileTest, DestructorClosesSoTheFileCanBeReplaced) {
  const auto path = root + u"f";
  ASSERT_TRUE(test::WriteText(path, "x"));
  {
    File reader;
    ASSERT_TRUE(reader.Open(path.c_str()));
  }
  EXPECT_TRUE(platform::Native().DeleteFile(path.c_str()));
}

TEST_F(FileTest, AMappedFileShowsItsBytesAndHoldsTheFileUntilItGoes) {
  const auto path = root + u"f";
  MappedFile mapped;
  EXPECT_FALSE(mapped.Open(path.c_str())) << "no such file";
  ASSERT_TRUE(test::WriteText(path, ""));
  EXPECT_FALSE(mapped.Open(path.c_str())) << "an empty file is read, not mapped";
  EXPECT_TRUE(mapped.bytes().empty());

  ASSERT_TRUE(test::WriteText(path, "mapped bytes"));
  {
    MappedFile held;
    ASSERT_TRUE(held.Open(path.c_str()));
    EXPECT_EQ(std::vector<std::byte>(held.bytes().begin(), held.bytes().end()),
              test::Bytes("mapped bytes"));
    File writer;
    writer.SetWriteMode(FileMode::Write);
    EXPECT_FALSE(writer.Open(path.c_str())) << "shared for reading only while it is mapped";
  }
  EXPECT_TRUE(platform::Native().DeleteFile(path.c_str())) << "unmapped and closed";
}

TEST_F(FileTest, SizeFailureReadsAsAllOnes) {
  const auto path = root + u"f";
  ASSERT_TRUE(test::WriteText(path, "x"));
  platform::FaultPlatform faults(platform::Native());
  faults.Inject({platform::Operation::GetFileSize, 1, true});
  bool opened = false;
  std::uint32_t size = 0;
  {
    const test::InstalledPlatform installed(faults);
    File reader;
    opened = reader.Open(path.c_str());
    size = reader.Size();
  }
  ASSERT_TRUE(opened);
  EXPECT_EQ(size, 0xFFFFFFFFu);
}

}  // namespace
}  // namespace halyard
