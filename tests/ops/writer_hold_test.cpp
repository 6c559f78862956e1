// One writer at a time and a copy the host can stop: the extended writers refuse a device that
// another program holds and change nothing, the first writers wait and go on as they always
// have, two processes adding at once lose no track, and a progress message answered with
// QO_CANCEL_COPY stops KvAddTrack's copy and leaves the device as it was.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Qo_Halyard.h"
#include "support/child_process.h"
#include "support/installed_platform.h"
#include "support/progress_window.h"
#include "support/test_data.h"
#include "transfer/add_fixture.h"
#include "transfer/copy_with_progress.h"

namespace halyard::test {
namespace {

// Names the worker processes of the two-process test find their task by.
constexpr char kWorkerRoot[] = "HALYARD_TEST_WRITER_ROOT";
constexpr char kWorkerSource[] = "HALYARD_TEST_WRITER_SOURCE";
constexpr char kWorkerBasic[] = "HALYARD_TEST_WRITER_BASIC";
constexpr int kAddsPerWorker = 50;

std::string Ascii(std::u16string_view text) {
  return std::string(text.begin(), text.end());
}

std::u16string Utf16Ascii(std::string_view text) {
  return std::u16string(text.begin(), text.end());
}

class WriterHold : public AddFixture, public ::testing::Test {
 protected:
  void SetUp() override {
    MakeDevice(TwoTracks(4));
    MakeMusicFolders();
    ASSERT_TRUE(WriteBytes(copies + u"T1.mp3", Pattern(10)));
    // Two blocks, so that the copy sends a message between them and one at the end.
    source = media + u"Long.mp3";
    const ByteVector frames = DataFile("cbr128-stereo-plain.mp3");
    ByteVector bytes;
    while (bytes.size() <= transfer::kCopyBlockBytes)
      bytes.insert(bytes.end(), frames.begin(), frames.end());
    ASSERT_TRUE(WriteBytes(source, bytes));
  }

  std::int32_t AddTrack(QoWindow window = nullptr) {
    return WithPlatform(
        faults, [&] { return KvAddTrack(Q(source), nullptr, Q(root), nullptr, window, nullptr); });
  }

  std::u16string source;
};

TEST_F(WriterHold, AnotherProgramsHoldRefusesTheExtendedWritersWithNothingChanged) {
  const Tree before = Snapshot(root);
  faults.RefuseDeviceLocks(true);
  EXPECT_EQ(AddTrack(), QO_RESULT_DEVICE_BUSY);
  EXPECT_EQ(WithPlatform(faults, [&] { return KvDeleteTrack(Q(root), 1, nullptr); }),
            QO_RESULT_DEVICE_BUSY);
  EXPECT_EQ(Snapshot(root), before) << Describe(Snapshot(root));
  EXPECT_TRUE(log.Contains(u"KvAddTrack error: another program is writing the device.\r"));
  EXPECT_TRUE(log.Contains(u"KvDeleteTrack error: another program is writing the device.\r"));
}

TEST_F(WriterHold, TheFirstWritersGoOnWhenTheWaitEnds) {
  faults.RefuseDeviceLocks(true);
  TrackEntry entry{};
  ASSERT_EQ(Add(source, &entry), QO_WRITE_OK);
  EXPECT_EQ(WithPlatform(
                faults,
                [&] { return KvDeleteMusicEx(Q(root), entry.trackId, entry.devicePath, nullptr); }),
            QO_DELETE_OK);
}

TEST_F(WriterHold, EveryWriterHoldsTheDevice) {
  TrackEntry entry{};
  ASSERT_EQ(Add(source, &entry), QO_WRITE_OK);
  ASSERT_EQ(WithPlatform(
                faults,
                [&] { return KvDeleteMusicEx(Q(root), entry.trackId, entry.devicePath, nullptr); }),
            QO_DELETE_OK);
  ASSERT_EQ(AddTrack(), QO_RESULT_OK);
  ASSERT_EQ(WithPlatform(faults, [&] { return KvDeleteTrack(Q(root), 1, nullptr); }), QO_RESULT_OK);
  EXPECT_EQ(faults.DeviceLocksTaken(), 4);
}

TEST_F(WriterHold, ACancelAnsweredToAnyProgressMessageStopsTheAddWithNothingChanged) {
  // The message after the first block, and the one that tells of the end.
  for (const std::uintptr_t cancelAt : {std::uintptr_t{0}, std::uintptr_t{100}}) {
    SCOPED_TRACE(cancelAt);
    const Tree before = Snapshot(root);
    ProgressWindow window;
    window.AnswerWith([&](const ProgressMessage& message) -> std::intptr_t {
      return message.wParam == cancelAt ? QO_CANCEL_COPY : 0;
    });
    EXPECT_EQ(AddTrack(window.Handle()), QO_RESULT_CANCELLED);
    EXPECT_EQ(window.Messages().back().wParam, cancelAt) << "the copy went on after the cancel";
    EXPECT_EQ(Snapshot(root), before) << Describe(Snapshot(root));
  }
  EXPECT_TRUE(log.Contains(u"KvAddTrack error: the host cancelled the copy.\r"));
}

TEST_F(WriterHold, TheFirstAddIgnoresACancel) {
  ProgressWindow window;
  window.AnswerWith([](const ProgressMessage&) -> std::intptr_t { return QO_CANCEL_COPY; });
  TrackEntry entry{};
  EXPECT_EQ(Add(source, u"Song", &entry, root.c_str(), window.Handle()), QO_WRITE_OK);
  EXPECT_EQ(window.Messages().back(), (ProgressMessage{4026, 100, 0}));
}

// Run by TwoProcessesAddingAtOnceLoseNoTrack in two child processes: the extended add in one,
// the first add in the other.
TEST(ConcurrentWriters, DISABLED_Worker) {
  const std::u16string root = Utf16Ascii(GetEnvironment(kWorkerRoot));
  const std::u16string source = Utf16Ascii(GetEnvironment(kWorkerSource));
  ASSERT_FALSE(root.empty());
  const bool basic = GetEnvironment(kWorkerBasic) == "1";
  for (int i = 0; i < kAddsPerWorker; ++i) {
    if (basic) {
      ASSERT_EQ(KvWriteMusicEx(Q(source), Q(u"Basic"), 1000, Q(root), nullptr, nullptr, nullptr),
                QO_WRITE_OK)
          << "add " << i;
    } else {
      ASSERT_EQ(KvAddTrack(Q(source), nullptr, Q(root), nullptr, nullptr, nullptr), QO_RESULT_OK)
          << "add " << i;
    }
  }
}

TEST(ConcurrentWriters, TwoProcessesAddingAtOnceLoseNoTrack) {
  DriveEnv env;
  const std::u16string root = env.Mount('E', platform::DriveType::Removable);
  const std::u16string media = env.Mount('H', platform::DriveType::Fixed);
  env.MakeDevice(root, AddFixture::TwoTracks(4));
  ASSERT_TRUE(MakeFolder(root + u"iPod_Control\\Music"));
  ASSERT_TRUE(MakeFolder(root + u"iPod_Control\\Music\\F00"));
  ASSERT_TRUE(MakeFolder(root + u"iPod_Control\\Music\\F01"));
  const std::u16string source = media + u"song.mp3";
  ASSERT_TRUE(WriteBytes(source, DataFile("cbr64-mono.mp3")));

  SetEnvironment("HALYARD_EMULATED_DRIVES", env.ChildDriveTable());
  SetEnvironment(kWorkerRoot, Ascii(root));
  SetEnvironment(kWorkerSource, Ascii(source));
  SetEnvironment(kWorkerBasic, "0");
  const auto extended = ChildProcess::Start("ConcurrentWriters.DISABLED_Worker");
  SetEnvironment(kWorkerBasic, "1");
  const auto basic = ChildProcess::Start("ConcurrentWriters.DISABLED_Worker");
  ASSERT_TRUE(extended && basic);
  EXPECT_TRUE(extended->Wait());
  EXPECT_TRUE(basic->Wait());

  const std::int32_t count = KvListTracks(Q(root), nullptr, 0, nullptr);
  ASSERT_EQ(count, 2 + 2 * kAddsPerWorker);
  std::vector<TrackDetails> tracks(static_cast<std::size_t>(count));
  tracks[0].structSize = sizeof(TrackDetails);
  ASSERT_EQ(KvListTracks(Q(root), tracks.data(), count, nullptr), count);
  // Every copy is named by exactly one track (the two tracks of the fixture have no file).
  std::set<std::u16string> named;
  for (std::size_t i = 2; i < tracks.size(); ++i) {
    EXPECT_TRUE(named.insert(FromQo(tracks[i].devicePath)).second)
        << "two tracks name one file: " << Ascii(FromQo(tracks[i].devicePath));
  }
  std::set<std::u16string> files;
  for (const auto& [path, bytes] : Snapshot(root + u"iPod_Control\\Music\\")) {
    if (bytes) files.insert(path);
  }
  EXPECT_EQ(files, named);
}

}  // namespace
}  // namespace halyard::test
