#include "transfer/copy_with_progress.h"

#include <gtest/gtest.h>

#include <vector>

#include "Qo_Halyard.h"
#include "support/drive_env.h"
#include "support/fault_platform.h"
#include "support/installed_platform.h"
#include "support/progress_window.h"

namespace halyard {
namespace {

using platform::Fault;
using platform::Operation;
using test::ProgressMessage;

constexpr std::size_t kMiB = 1024 * 1024;

const QoChar* Q(const std::u16string& text) {
  return reinterpret_cast<const QoChar*>(text.c_str());
}

// Bytes that differ from block to block, so a block written twice or dropped shows.
std::vector<std::byte> Pattern(std::size_t size) {
  std::vector<std::byte> bytes(size);
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<std::byte>((i * 7 + i / 4099) & 0xFF);
  return bytes;
}

// Compared without printing megabytes when they differ.
bool Holds(const std::u16string& path, const std::vector<std::byte>& bytes) {
  const auto held = test::ReadBytes(path);
  return held.has_value() && *held == bytes;
}

ProgressMessage Block(std::intptr_t percent) {
  return {QO_COPY_PROGRESS_MESSAGE, 0, percent};
}
const ProgressMessage kDone{QO_COPY_PROGRESS_MESSAGE, 100, 0};

class CopyTest : public ::testing::Test {
 protected:
  std::u16string Source(std::size_t size) {
    const std::u16string path = root + u"source.bin";
    EXPECT_TRUE(test::WriteBytes(path, Pattern(size)));
    return path;
  }

  test::DriveEnv env;
  std::u16string root = env.Mount('E', platform::DriveType::Removable);
  std::u16string destination = root + u"copy.bin";
  test::ProgressWindow window;
};

TEST_F(CopyTest, ReportsEachBlockThenTheEnd) {
  struct Case {
    std::size_t size;
    std::vector<ProgressMessage> messages;
  };
  const Case cases[] = {
      {5 * kMiB, {Block(40), Block(80), Block(100), kDone}},
      {0, {kDone}},
      {1, {Block(100), kDone}},
      {2 * kMiB, {Block(100), kDone}},
      {2 * kMiB + 1, {Block(99), Block(100), kDone}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    test::ProgressWindow caseWindow;
    const auto source = Source(c.size);
    EXPECT_EQ(KvCopyFile(Q(source), Q(destination), caseWindow.Handle()), 1);
    EXPECT_EQ(caseWindow.Messages(), c.messages);
    EXPECT_TRUE(Holds(destination, Pattern(c.size)));
  }
}

TEST_F(CopyTest, FinalMessageComesAfterBothFilesAreClosed) {
  const auto source = Source(3 * kMiB);
  bool writableAtEnd = false;
  window.OnMessage([&](const ProgressMessage& message) {
    if (message.wParam != 100) return;
    // Opening for writing needs both files to be free of our handles.
    writableAtEnd = test::WriteBytes(source, Pattern(1)) && test::WriteBytes(destination, {});
  });
  EXPECT_EQ(KvCopyFile(Q(source), Q(destination), window.Handle()), 1);
  EXPECT_TRUE(writableAtEnd);
}

TEST_F(CopyTest, ExistingDestinationIsReplacedAndCut) {
  ASSERT_TRUE(test::WriteBytes(destination, std::vector<std::byte>(3 * kMiB, std::byte{0xEE})));
  const auto source = Source(1000);
  EXPECT_EQ(KvCopyFile(Q(source), Q(destination), nullptr), 1);
  EXPECT_TRUE(Holds(destination, Pattern(1000)));
}

TEST_F(CopyTest, FilesThatDoNotOpenFailWithoutAMessage) {
  const auto source = Source(10);
  EXPECT_EQ(KvCopyFile(Q(root + u"missing.bin"), Q(destination), window.Handle()), 0);
  EXPECT_FALSE(test::Exists(destination)) << "nothing is created for a missing source";
  EXPECT_EQ(KvCopyFile(Q(source), Q(root + u"no\\such\\folder.bin"), window.Handle()), 0);
  env.HoldOpenForWriting(source);
  EXPECT_EQ(KvCopyFile(Q(source), Q(destination), window.Handle()), 0);
  EXPECT_TRUE(window.Messages().empty());
}

TEST_F(CopyTest, AddOperationMessagesCarryTheirOwnNumber) {
  const auto source = Source(10);
  EXPECT_TRUE(transfer::CopyWithProgress(source.c_str(), destination.c_str(), window.Handle(),
                                         transfer::kAddProgressMessage));
  const std::vector<ProgressMessage> expected = {{QO_ADD_PROGRESS_MESSAGE, 0, 100},
                                                 {QO_ADD_PROGRESS_MESSAGE, 100, 0}};
  EXPECT_EQ(window.Messages(), expected);
}

// A failure mid-way stops the copy: no final message, the destination keeps what was written.
TEST_F(CopyTest, FailureMidWayStopsWithoutTheFinalMessage) {
  struct Case {
    const char* what;
    Fault fault;
    std::size_t kept;
    std::vector<ProgressMessage> messages;
  };
  const Case cases[] = {
      {"second read", Fault{Operation::ReadFile, 2}, 2 * kMiB, {Block(40)}},
      {"first read", Fault{Operation::ReadFile, 1}, 0, {}},
      {"second write", Fault{Operation::WriteFile, 2}, 2 * kMiB, {Block(40)}},
      {"size", Fault{Operation::GetFileSize, 1}, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::ProgressWindow caseWindow;
    const auto source = Source(5 * kMiB);
    platform::FaultPlatform faults(platform::Native());
    faults.Inject(c.fault);
    const bool copied = test::WithPlatform(faults, [&] {
      return transfer::CopyWithProgress(source.c_str(), destination.c_str(), caseWindow.Handle(),
                                        QO_COPY_PROGRESS_MESSAGE);
    });
    EXPECT_FALSE(copied);
    EXPECT_EQ(caseWindow.Messages(), c.messages);
    const auto whole = Pattern(5 * kMiB);
    EXPECT_TRUE(Holds(destination, {whole.begin(), whole.begin() + c.kept}));
  }
}

TEST_F(CopyTest, ShortWritesAreCompleted) {
  const auto source = Source(3 * kMiB);
  platform::FaultPlatform faults(platform::Native());
  faults.Inject(Fault{Operation::WriteFile, 2, false, {}, Fault::Kind::ShortWrite});
  const bool copied = test::WithPlatform(faults, [&] {
    return transfer::CopyWithProgress(source.c_str(), destination.c_str(), nullptr, 4027);
  });
  EXPECT_TRUE(copied);
  EXPECT_TRUE(Holds(destination, Pattern(3 * kMiB)));
}

TEST_F(CopyTest, ProgressTowardsAnUnreachableWindowDoesNotStopTheCopy) {
  const auto source = Source(3 * kMiB);
  int stray = 0;
  EXPECT_EQ(KvCopyFile(Q(source), Q(destination), &stray), 1);
  EXPECT_TRUE(Holds(destination, Pattern(3 * kMiB)));
}

TEST(ProgressPercent, ExactForAnyByteCount) {
  struct Case {
    std::uint64_t copied;
    std::uint64_t size;
    std::uint32_t percent;
  };
  const std::uint64_t max = ~std::uint64_t{0};
  const Case cases[] = {
      {0, 10, 0},
      {2 * kMiB, 5 * kMiB, 40},
      {4 * kMiB, 5 * kMiB, 80},
      {5 * kMiB, 5 * kMiB, 100},
      {99, 100, 99},
      {2 * kMiB, 2 * kMiB + 1, 99},
      {std::uint64_t{6} << 32, std::uint64_t{10} << 32, 60},  // beyond 32 bits
      {max / 100 * 3, max / 100 * 7, 42},                     // copied × 100 beyond 64 bits
      {max - 1, max, 99},
      {max / 2, max, 49},
      {1, max, 0},
      {7, 0, 100},    // a file that grew from nothing
      {12, 10, 100},  // a file that grew during the copy
  };
  for (const auto& c : cases) {
    EXPECT_EQ(transfer::ProgressPercent(c.copied, c.size), c.percent)
        << c.copied << " of " << c.size;
  }
}

}  // namespace
}  // namespace halyard
