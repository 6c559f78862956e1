// The device never loses its database: whichever platform call of a rewrite fails, iTunesDB
// afterwards holds the old database or the new one, byte for byte, and the result says which.
// Faults are limited to the database's own files (iTunesDB and iTunesDB.bak).
#include <set>

#include "itdb/device_fixture.h"
#include "itdb/gpod_expect.h"
#include "ops/add_to_device.h"
#include "ops/operations.h"
#include "ops/replace_database.h"
#include "support/fault_platform.h"
#include "support/installed_platform.h"

namespace halyard {
namespace {

using platform::Fault;
using platform::Operation;
using test::ByteVector;

class ReplaceDatabaseTest : public test::DeviceTest {
 protected:
  // A fresh device: the database, an older backup and the media files.
  void Prepare() {
    Install(old);
    ASSERT_TRUE(test::WriteText(test::DatabasePath(root) + u".bak", "an older backup"));
    PutMedia(u":iPod_Control:Music:F00:T2.mp3", 10);
  }

  bool Insert() {
    return ops::EnterTrack(databasePath.c_str(), copied.c_str(), old, u"New", 1000, nullptr);
  }
  bool Delete() {
    return ops::DeleteMusic(u"E:\\", 2, (root + u"iPod_Control\\Music\\F00\\T2.mp3").c_str(),
                            nullptr) == 0;
  }

  // Runs `operation` once without faults and returns the database it writes, with the calls it
  // made on the database's files.
  ByteVector Unfaulted(const std::function<bool()>& operation, std::vector<std::string>* calls) {
    Prepare();
    platform::FaultPlatform faults{platform::Native()};
    {
      const test::InstalledPlatform installed(faults);
      EXPECT_TRUE(operation());
    }
    for (const auto& call : faults.Trace()) {
      if (call.find("iTunesDB") != std::string::npos) calls->push_back(call);
    }
    return Database();
  }

  // Fails the n-th call on the database's files, for n = 1, 2, ... until no fault fires, and
  // checks the device after each run. Returns how many runs had a fault.
  int Sweep(const std::function<bool()>& operation, const ByteVector& written, bool persistent,
            Fault::Kind kind) {
    int runs = 0;
    for (int n = 1;; ++n) {
      SCOPED_TRACE(testing::Message() << "fault at call " << n << (persistent ? " on" : ""));
      Prepare();
      platform::FaultPlatform faults{platform::Native()};
      faults.Inject(Fault{
          kind == Fault::Kind::ShortWrite ? std::optional(Operation::WriteFile) : std::nullopt, n,
          persistent, u"itunesdb", kind});
      const bool succeeded = test::WithPlatform(faults, [&] { return operation(); });
      if (faults.FaultsFired() == 0) {
        EXPECT_TRUE(succeeded);
        return runs;
      }
      ++runs;
      if (succeeded) {
        EXPECT_EQ(Database(), written) << "reported written: the new database";
      } else if (!persistent) {
        EXPECT_TRUE(HasDatabase()) << "the device was left without a database";
        EXPECT_EQ(Database(), old) << "reported not written: the old database";
      } else {
        // When every later call on the files fails, nothing can be put back or removed; the old
        // database must still be on the device, under its own name or the backup's.
        EXPECT_TRUE(Database() == old || Backup() == old);
      }
    }
  }

  void SweepEveryWay(const std::function<bool()>& operation) {
    std::vector<std::string> calls;
    const ByteVector written = Unfaulted(operation, &calls);
    ASSERT_NE(written, old);
    const bool inserted = written.size() > old.size();
    test::ExpectLibgpodReads(
        written,
        inserted ? std::vector<std::uint32_t>{1, 2, 3, 4} : std::vector<std::uint32_t>{1, 3},
        inserted ? std::multiset<std::uint32_t>{1, 2, 3, 4} : std::multiset<std::uint32_t>{1, 3});
    // The sweep reaches every call of the replacement.
    std::set<std::string> kinds;
    for (const auto& call : calls) kinds.insert(call.substr(0, call.find(' ')));
    for (const char* kind :
         {"DeleteFile", "MoveFile", "OpenFile", "WriteFile", "FlushFile", "CloseFile"}) {
      EXPECT_EQ(kinds.count(kind), 1u) << kind << " is not among the calls swept";
    }
    for (bool persistent : {false, true}) {
      EXPECT_EQ(Sweep(operation, written, persistent, Fault::Kind::Fail),
                static_cast<int>(calls.size()));
      EXPECT_GE(Sweep(operation, written, persistent, Fault::Kind::ShortWrite), 1);
    }
  }

  ByteVector old = test::BuildDatabase({.dataSetCount = 3,
                                        .tracks = test::SimpleTracks(3),
                                        .masterIndexes = {test::MasterIndex::Sort},
                                        .playlists = {{u"Mix", {2}}}})
                       .bytes;
  std::u16string databasePath = test::DatabasePath(root);
  std::u16string copied = PutMedia(u":iPod_Control:Music:F23:AAAA.mp3", 10);
};

TEST_F(ReplaceDatabaseTest, InsertionUnderEveryFault) {
  SweepEveryWay([&] { return Insert(); });
}

TEST_F(ReplaceDatabaseTest, DeletionUnderEveryFault) {
  SweepEveryWay([&] { return Delete(); });
}

TEST_F(ReplaceDatabaseTest, FailedWriteRestoresTheBackupAndReportsIt) {
  Prepare();
  platform::FaultPlatform faults{platform::Native()};
  faults.Inject(Fault{Operation::WriteFile, 1, true, u"itunesdb"});
  {
    const test::InstalledPlatform installed(faults);
    log.Clear();
    EXPECT_EQ(
        ops::DeleteMusic(u"E:\\", 2, (root + u"iPod_Control\\Music\\F00\\T2.mp3").c_str(), nullptr),
        7);
  }
  EXPECT_EQ(Lines().back(), u"Write new ITunesDB file Failed, can not rename iTunesDB!\r");
  EXPECT_EQ(Database(), old);
  EXPECT_TRUE(test::Exists(root + u"iPod_Control\\Music\\F00\\T2.mp3")) << "media file kept";
  EXPECT_FALSE(HasBackup()) << "the backup went back to its own name";
}

TEST_F(ReplaceDatabaseTest, FailedRenameWritesOverTheOldFile) {
  Prepare();
  platform::FaultPlatform faults{platform::Native()};
  faults.Inject(Fault{Operation::MoveFile, 1, false, u"itunesdb"});
  {
    const test::InstalledPlatform installed(faults);
    EXPECT_TRUE(Insert());
  }
  EXPECT_NE(Database(), old);
  EXPECT_FALSE(HasBackup()) << "no backup of this call";
}

// With no backup of this call (the rename failed), a failed write leaves the old file truncated:
// the old bytes are written back from memory.
TEST_F(ReplaceDatabaseTest, OldBytesGoBackWhenThereIsNoBackupToRestore) {
  for (Operation second : {Operation::WriteFile, Operation::FlushFile}) {
    Prepare();
    platform::FaultPlatform faults{platform::Native()};
    faults.Inject(Fault{Operation::MoveFile, 1, false, u"itunesdb"});
    faults.Inject(Fault{second, 1, false, u"itunesdb"});
    {
      const test::InstalledPlatform installed(faults);
      EXPECT_FALSE(Insert());
    }
    EXPECT_EQ(Database(), old);
  }
  // The backup is made but cannot be renamed back.
  Prepare();
  platform::FaultPlatform faults{platform::Native()};
  faults.Inject(Fault{Operation::WriteFile, 1, false, u"itunesdb"});
  faults.Inject(Fault{Operation::MoveFile, 2, false, u"itunesdb"});
  {
    const test::InstalledPlatform installed(faults);
    EXPECT_FALSE(Insert());
  }
  EXPECT_EQ(Database(), old);
}

}  // namespace
}  // namespace halyard
