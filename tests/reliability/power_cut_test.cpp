// Power cuts and failures in the middle of a database rewrite: the add operation, the deletion,
// and the routine both use to replace the file, run over a FaultPlatform that makes calls fail.
//
// A power cut at the n-th platform call is every call from the n-th on failing: the library can
// do nothing more, not even clean up. The sweep goes over every n of the operation, so it passes
// every step of the replacement: after the old backup is deleted, after the rename to
// iTunesDB.bak, after the new iTunesDB is created, and (with a short write first) in the middle
// of writing it. Whatever the step, the device must then hold the database from before the call
// or the one from after it, under iTunesDB or under iTunesDB.bak, in a form that the start-up
// rule of the README finds; and no media file that this database names may be gone.
//
// One failing call, with the library going on afterwards, must leave the result and the device
// in agreement: success with the new database, failure with the old one under iTunesDB.
//
// The extended add and delete, the refill of a playlist and the update of a track run the same
// sweeps. The new database of the first three carries a random database id or the time of the
// call, so "the database from after" is then one with the same tracks and playlist items as the
// reference run's; the update's is the reference run's byte for byte.
//
// The signed scenarios run on a classic whose SysInfo gives the key and whose database is signed:
// whichever database the device ends with must carry a signature the key reproduces. Only the
// first seven may write unsigned, as they did before signing, when the call that fails is one
// that reads the key.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Qo_Halyard.h"
#include "itdb/device_fixture.h"
#include "ops/replace_database.h"
#include "reliability/qo_text.h"
#include "signing/hash58.h"
#include "support/db_builder.h"
#include "support/db_checker.h"
#include "support/fault_platform.h"
#include "support/gpod_peer.h"
#include "support/installed_platform.h"
#include "support/test_data.h"

namespace halyard::test {
namespace {

using platform::Fault;
using platform::FaultPlatform;
using platform::Operation;

enum class Rewrite {
  Add,
  Delete,
  Replace,
  ExtendedAdd,
  ExtendedDelete,
  PlaylistRefill,
  ExtendedUpdate
};

bool IsAdd(Rewrite rewrite) {
  return rewrite == Rewrite::Add || rewrite == Rewrite::ExtendedAdd;
}
bool IsDelete(Rewrite rewrite) {
  return rewrite == Rewrite::Delete || rewrite == Rewrite::ExtendedDelete;
}

struct Scenario {
  const char* name;
  Rewrite rewrite;
  int dataSetCount;
  bool signedFor = false;  // a classic with its key in SysInfo, its database signed
};

constexpr char kGuid[] = "000A27001A2B3C4D";

const signing::Hash58Key& Key() {
  static const signing::Hash58Key key = signing::DeriveHash58Key(*signing::ParseGuid(kGuid));
  return key;
}

ByteVector Signed(ByteVector image) {
  image = WithHeaderLength(std::move(image), 0xF4);
  EXPECT_TRUE(signing::SignHash58(image, Key()));
  return image;
}

void PrintTo(const Scenario& scenario, std::ostream* out) {
  *out << scenario.name;
}

constexpr std::int32_t kDeletedId = 6;
constexpr std::uint64_t kSomePlaylistId = 0x0123456710000001ull;  // as the builder numbers it
constexpr std::size_t kSourceSize = 5000;

// What the device holds once the power is back.
struct Outcome {
  std::int32_t result = -1;
  std::optional<std::vector<std::byte>> database;  // iTunesDB
  std::optional<std::vector<std::byte>> backup;    // iTunesDB.bak
  std::vector<std::u16string> copies;              // files in F23
};

// The README's start-up rule for a host: iTunesDB when it is whole (its header's length is the
// file's), otherwise iTunesDB.bak.
std::optional<std::vector<std::byte>> DatabaseAtStartUp(const Outcome& outcome) {
  if (outcome.database && outcome.database->size() >= 12) {
    const ByteVector& bytes = *outcome.database;
    if (TagAt(bytes, 0) == "mhbd" && U32At(bytes, 8) == bytes.size()) return outcome.database;
  }
  return outcome.backup;
}

class PowerCut : public DeviceTest, public ::testing::WithParamInterface<Scenario> {
 protected:
  void SetUp() override {
    DatabaseShape shape;
    shape.dataSetCount = GetParam().dataSetCount;
    shape.tracks = SimpleTracks(3, 5);
    shape.masterIndexes = {MasterIndex::Sort};
    shape.playlists = {{u"Some", {5, kDeletedId}}};
    shape.albumItems = shape.dataSetCount >= 4 ? 1 : 0;
    before_ = BuildDatabase(shape).bytes;
    for (auto& track : shape.tracks) mediaPaths_.push_back(PutMedia(*track.location, 700));
    // The replacement routine's new image: any other database will do.
    shape.tracks.pop_back();
    shape.playlists = {};
    replacement_ = BuildDatabase(shape).bytes;
    // The backup of an earlier rewrite, which the next one replaces.
    shape.tracks.pop_back();
    olderBackup_ = BuildDatabase(shape).bytes;
    if (GetParam().signedFor) {
      before_ = Signed(before_);
      replacement_ = Signed(replacement_);
      olderBackup_ = Signed(olderBackup_);
    }

    env.MakeDevice(root);
    if (GetParam().signedFor) {
      MakeFolder(Join(root, u"iPod_Control\\Device"));
      ASSERT_TRUE(WriteText(Join(root, u"iPod_Control\\Device\\SysInfo"),
                            std::string("ModelNumStr: xB147\nFirewireGuid: 0x") + kGuid + "\n"));
    }
    MakeFolder(Join(root, u"iPod_Control\\Music"));
    MakeFolder(Join(root, u"iPod_Control\\Music\\F23"));
    source_ = Join(sourceRoot_, u"song.mp3");
    // The extended add inspects its source: a real MP3 then.
    const std::vector<std::byte> source =
        GetParam().rewrite == Rewrite::ExtendedAdd
            ? DataFile("cbr64-mono.mp3")
            : std::vector<std::byte>(kSourceSize, std::byte{0x21});
    sourceSize_ = source.size();
    ASSERT_TRUE(WriteBytes(source_, source));

    FaultPlatform counting(platform::Native());
    const Outcome reference = RunOver(counting);
    ASSERT_EQ(reference.result, Succeeded());
    ASSERT_TRUE(reference.database);
    after_ = *reference.database;
    ASSERT_NE(after_, before_);
    if (GetParam().signedFor) {
      ASSERT_TRUE(signing::VerifyHash58(after_, Key()));
    }
    trace_ = counting.Trace();
    for (const auto* image : {&before_, &after_}) {
      const DatabaseCheck check = CheckDatabase(*image);
      ASSERT_TRUE(check.Consistent()) << check.Report();
      if (Gpod::Available()) {
        std::string error;
        ASSERT_TRUE(Gpod::Parse(*image, &error)) << error;
      }
    }
  }

  std::int32_t Succeeded() const { return GetParam().rewrite == Rewrite::Replace ? 1 : 0; }

  // The device as every run starts from: the database, an older backup, the tracks' media, an
  // empty F23.
  void Reset() {
    ASSERT_TRUE(WriteBytes(DatabasePath(root), before_));
    ASSERT_TRUE(WriteBytes(DatabasePath(root) + u".bak", olderBackup_));
    for (const auto& copy : Copies()) RemoveFile(copy);
    for (const auto& path : mediaPaths_) {
      ASSERT_TRUE(WriteBytes(path, std::vector<std::byte>(700, std::byte{0x55})));
    }
  }

  // Files added to F23, and to F00 beside the tracks' own (where the extended add goes when it
  // cannot see the folders).
  std::vector<std::u16string> Copies() const {
    std::vector<std::u16string> copies;
    for (const char16_t* name : {u"iPod_Control\\Music\\F23", u"iPod_Control\\Music\\F00"}) {
      const std::u16string folder = Join(root, name);
      platform::Native().ListFolder(folder.c_str(), [&](const char16_t* file, std::uint32_t) {
        const std::u16string path = folder + u"\\" + file;
        if (std::find(mediaPaths_.begin(), mediaPaths_.end(), path) == mediaPaths_.end()) {
          copies.push_back(path);
        }
      });
    }
    return copies;
  }

  std::int32_t Run() {
    switch (GetParam().rewrite) {
      case Rewrite::Add: {
        TrackEntry entry{};
        DeviceSpace space{};
        return KvWriteMusicEx(Q(source_), Q(u"Song"), 1000, Q(root), &entry, nullptr, &space);
      }
      case Rewrite::Delete: {
        DeviceSpace space{};
        return KvDeleteMusicEx(Q(root), kDeletedId, Q(DeletedMedia()), &space);
      }
      case Rewrite::Replace:
        return ops::ReplaceDatabaseFile(DatabasePath(root).c_str(), before_, replacement_) ? 1 : 0;
      case Rewrite::ExtendedAdd: {
        TrackDetails added{};
        added.structSize = sizeof added;
        DeviceSpace space{};
        return KvAddTrack(Q(source_), nullptr, Q(root), &added, nullptr, &space);
      }
      case Rewrite::ExtendedDelete: {
        DeviceSpace space{};
        return KvDeleteTrack(Q(root), kDeletedId, &space);
      }
      case Rewrite::PlaylistRefill: {
        const std::int32_t members[] = {7, kDeletedId, 7};
        DeviceSpace space{};
        return KvUpdatePlaylist(Q(root), kSomePlaylistId, Q(u"Other"), members, 3, &space);
      }
      case Rewrite::ExtendedUpdate: {
        MediaTags tags{};
        tags.structSize = sizeof tags;
        tags.title[0] = u'Z';
        tags.year = 1999;
        TrackDetails updated{};
        updated.structSize = sizeof updated;
        DeviceSpace space{};
        return KvUpdateTrack(Q(root), kDeletedId, &tags,
                             QO_FIELD_TITLE | QO_FIELD_ARTIST | QO_FIELD_YEAR, 0, &updated, &space);
      }
    }
    return -1;
  }

  const std::u16string& DeletedMedia() const { return mediaPaths_[1]; }

  Outcome RunOver(FaultPlatform& faults) {
    Reset();
    Outcome outcome;
    {
      const test::InstalledPlatform installed(faults);
      outcome.result = Run();
    }
    outcome.database = ReadBytes(DatabasePath(root));
    outcome.backup = ReadBytes(DatabasePath(root) + u".bak");
    outcome.copies = Copies();
    return outcome;
  }

  // The position in the reference run (1-based) of the first call whose trace line starts with
  // `operation` and contains `path`; 0 when there is none.
  std::size_t CallOf(const std::string& operation, const std::string& path,
                     std::size_t from = 0) const {
    for (std::size_t i = from; i < trace_.size(); ++i) {
      if (trace_[i].rfind(operation, 0) == 0 && trace_[i].find(path) != std::string::npos) {
        return i + 1;
      }
    }
    return 0;
  }

  // After a cut: the start-up rule finds the database from before or after the call, and no
  // media file that it names is gone.
  void ExpectRecoverable(const Outcome& outcome) {
    const auto found = DatabaseAtStartUp(outcome);
    ASSERT_TRUE(found) << "neither iTunesDB nor iTunesDB.bak holds a database";
    const bool isBefore = *found == before_;
    ASSERT_TRUE(isBefore || IsAfter(*found)) << Name(*found);
    if (GetParam().signedFor) {
      EXPECT_TRUE(signing::VerifyHash58(*found, Key()))
          << "the device ends with a database it refuses";
    }
    if (IsAdd(GetParam().rewrite) && !isBefore) {
      ASSERT_EQ(outcome.copies.size(), 1u) << "the new track's file is missing";
      EXPECT_EQ(ReadBytes(outcome.copies[0]).value_or(Empty()).size(), sourceSize_);
    }
    if (IsDelete(GetParam().rewrite) && isBefore) {
      EXPECT_TRUE(Exists(DeletedMedia())) << "the track's file went, its record stayed";
    }
  }

  // For failure messages: which of the known databases `image` is.
  std::string Name(const std::vector<std::byte>& image) const {
    if (image == before_) return "the database from before";
    if (IsAfter(image)) return "the database from after";
    return "a database of " + std::to_string(image.size()) + " bytes from neither before nor after";
  }

  bool IsAfter(const std::vector<std::byte>& image) const {
    const Rewrite rewrite = GetParam().rewrite;
    if (rewrite == Rewrite::ExtendedAdd || rewrite == Rewrite::ExtendedDelete ||
        rewrite == Rewrite::PlaylistRefill) {
      return image != before_ && SameContent(image, after_);
    }
    return image == after_;
  }

  // Consistent, with the tracks and playlist items of `expected`.
  static bool SameContent(const std::vector<std::byte>& image,
                          const std::vector<std::byte>& expected) {
    const DatabaseCheck found = CheckDatabase(image);
    const DatabaseCheck wanted = CheckDatabase(expected);
    if (!found.Consistent() || found.TrackIds() != wanted.TrackIds()) return false;
    if (found.playlists.size() != wanted.playlists.size()) return false;
    for (std::size_t i = 0; i < found.playlists.size(); ++i) {
      if (found.playlists[i].items != wanted.playlists[i].items) return false;
    }
    return true;
  }

  std::u16string sourceRoot_ = env.Mount('H', platform::DriveType::Fixed);
  std::u16string source_;
  std::size_t sourceSize_ = 0;
  std::vector<std::u16string> mediaPaths_;
  std::vector<std::byte> before_, after_, replacement_, olderBackup_;
  std::vector<std::string> trace_;
};

TEST_P(PowerCut, AtAnyCallLeavesTheDatabaseFromBeforeOrAfter) {
  // The sweep passes each step of the replacement, in this order.
  const std::size_t deleteBackup = CallOf("DeleteFile", "iTunesDB.bak");
  const std::size_t rename = CallOf("MoveFile", "iTunesDB -> ");
  const std::size_t create = CallOf("OpenFile", "iTunesDB", rename);
  const std::size_t write = CallOf("WriteFile", "iTunesDB", create);
  ASSERT_GT(deleteBackup, 0u);
  ASSERT_GT(rename, deleteBackup);
  ASSERT_GT(create, rename);
  ASSERT_GT(write, create);

  for (std::size_t n = 1; n <= trace_.size(); ++n) {
    SCOPED_TRACE("cut from call " + std::to_string(n) + ": " + trace_[n - 1]);
    FaultPlatform faults(platform::Native());
    faults.Inject(Fault{std::nullopt, static_cast<int>(n), true});
    ASSERT_NO_FATAL_FAILURE(ExpectRecoverable(RunOver(faults)));
  }
}

TEST_P(PowerCut, InTheMiddleOfTheWriteLeavesTheDatabaseFromBefore) {
  const std::size_t rename = CallOf("MoveFile", "iTunesDB -> ");
  const std::size_t write = CallOf("WriteFile", "iTunesDB", rename);
  ASSERT_GT(write, 0u);
  FaultPlatform faults(platform::Native());
  faults.Inject(Fault{Operation::WriteFile, 1, false, u"iTunesDB", Fault::Kind::ShortWrite});
  faults.Inject(Fault{std::nullopt, static_cast<int>(write) + 1, true});
  const Outcome outcome = RunOver(faults);
  ASSERT_NO_FATAL_FAILURE(ExpectRecoverable(outcome));
  const auto found = DatabaseAtStartUp(outcome);
  ASSERT_TRUE(found);
  EXPECT_EQ(Name(*found), "the database from before");
}

TEST_P(PowerCut, AShortWriteAloneEndsInTheOldOrTheNewDatabase) {
  FaultPlatform faults(platform::Native());
  faults.Inject(Fault{Operation::WriteFile, 1, false, u"iTunesDB", Fault::Kind::ShortWrite});
  const Outcome outcome = RunOver(faults);
  ASSERT_EQ(faults.FaultsFired(), 1);
  ASSERT_TRUE(outcome.database);
  EXPECT_EQ(Name(*outcome.database),
            outcome.result == Succeeded() ? "the database from after" : "the database from before");
}

TEST_P(PowerCut, OneFailingCallLeavesResultAndDeviceInAgreement) {
  for (std::size_t n = 1; n <= trace_.size(); ++n) {
    const std::string& call = trace_[n - 1];
    SCOPED_TRACE("call " + std::to_string(n) + " fails: " + call);
    FaultPlatform faults(platform::Native());
    faults.Inject(Fault{std::nullopt, static_cast<int>(n), false});
    const Outcome outcome = RunOver(faults);
    const bool succeeded = outcome.result == Succeeded();
    ASSERT_TRUE(outcome.database) << "no iTunesDB";
    if (succeeded) {
      // A failed side step (the size of the copy, its file type) may change what the record
      // says about the file, never which tracks and items the database holds.
      EXPECT_TRUE(SameContent(*outcome.database, after_)) << Name(*outcome.database);
      const bool readsTheKey = call.find("SysInfo") != std::string::npos;
      const bool firstSeven =
          GetParam().rewrite == Rewrite::Add || GetParam().rewrite == Rewrite::Delete;
      if (GetParam().signedFor && !(firstSeven && readsTheKey)) {
        EXPECT_TRUE(signing::VerifyHash58(*outcome.database, Key()));
      }
    } else {
      EXPECT_EQ(Name(*outcome.database), "the database from before");
    }
    // Deleting a media file is the one step whose failure the operation rightly lets pass; so
    // is the look for links on its path, which keeps the file when it cannot be answered.
    const bool mediaNotDeleted =
        (call.rfind("DeleteFile", 0) == 0 &&
         call.find(IsAdd(GetParam().rewrite) ? "F23" : "F00") != std::string::npos) ||
        (IsDelete(GetParam().rewrite) && succeeded && call.rfind("QueryLink", 0) == 0);
    if (IsAdd(GetParam().rewrite) && !mediaNotDeleted) {
      EXPECT_EQ(outcome.copies.size(), succeeded ? 1u : 0u);
    }
    if (IsDelete(GetParam().rewrite) && !mediaNotDeleted) {
      EXPECT_EQ(Exists(DeletedMedia()), !succeeded);
    }
  }
}

const Scenario kScenarios[] = {
    {"Add2Sets", Rewrite::Add, 2},
    {"Add3Sets", Rewrite::Add, 3},
    {"Add4Sets", Rewrite::Add, 4},
    {"Delete2Sets", Rewrite::Delete, 2},
    {"Delete3Sets", Rewrite::Delete, 3},
    {"Delete4Sets", Rewrite::Delete, 4},
    {"Replace", Rewrite::Replace, 3},
    {"ExtendedAdd2Sets", Rewrite::ExtendedAdd, 2},
    {"ExtendedAdd4Sets", Rewrite::ExtendedAdd, 4},
    {"ExtendedDelete3Sets", Rewrite::ExtendedDelete, 3},
    {"ExtendedDelete4Sets", Rewrite::ExtendedDelete, 4},
    {"PlaylistRefill3Sets", Rewrite::PlaylistRefill, 3},
    {"ExtendedUpdate3Sets", Rewrite::ExtendedUpdate, 3},
    {"ExtendedUpdate4Sets", Rewrite::ExtendedUpdate, 4},
    {"SignedAdd4Sets", Rewrite::Add, 4, true},
    {"SignedDelete4Sets", Rewrite::Delete, 4, true},
    {"SignedExtendedAdd4Sets", Rewrite::ExtendedAdd, 4, true},
    {"SignedExtendedDelete4Sets", Rewrite::ExtendedDelete, 4, true},
    {"SignedPlaylistRefill3Sets", Rewrite::PlaylistRefill, 3, true},
    {"SignedExtendedUpdate4Sets", Rewrite::ExtendedUpdate, 4, true},
};

INSTANTIATE_TEST_SUITE_P(Rewrites, PowerCut, ::testing::ValuesIn(kScenarios),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace halyard::test
