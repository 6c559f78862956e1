// Power cuts and single failing calls over the writes that change cover art: the iTunesDB and the
// ArtworkDB a start-up finds are both the ones from before or both the ones from after, and
// every image reference they hold lies inside its .ithmb file.
//
// The start-up rule for the pair: the database is iTunesDB when whole, else iTunesDB.bak; the
// ArtworkDB is, while iTunesDB is whole, ArtworkDB (else ArtworkDB.bak), and while it is not,
// ArtworkDB.bak (none without one).
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "Qo_Halyard.h"
#include "artwork/artwork_db.h"
#include "artwork/artwork_model.h"
#include "artwork/track_artwork.h"
#include "itdb/database_model.h"
#include "itdb/device_fixture.h"
#include "reliability/qo_text.h"
#include "support/db_checker.h"
#include "support/fault_platform.h"
#include "support/installed_platform.h"
#include "support/picture_files.h"

namespace halyard::test {
namespace {

using platform::Fault;
using platform::FaultPlatform;

// Give puts the picture on track 2, while the other three act on track 1 and so need it to have
// art already.
enum class Writer { Give, Replace, Remove, Delete };

struct Scenario {
  const char* name;
  Writer writer;
  bool artBefore;  // the first track has art before the call (an ArtworkDB is there)
};

// GoogleTest finds this by its name and signature and uses it to show the parameter in failure
// messages.
void PrintTo(const Scenario& scenario, std::ostream* out) {
  *out << scenario.name;
}

// An absent optional means the file could not be read. Two absent files compare equal, which is
// how a device without an ArtworkDB counts as unchanged.
struct Pair {
  std::optional<ByteVector> database;
  std::optional<ByteVector> art;
};

// Builds a device, records its files, and runs the writer once without faults to learn which
// platform calls it makes. The tests then repeat that same run, disturbing a different call each
// time.
class ArtworkPowerCut : public DeviceTest, public ::testing::WithParamInterface<Scenario> {
 protected:
  void SetUp() override {
    DatabaseShape shape;
    shape.dataSetCount = 4;
    shape.tracks = SimpleTracks(2);
    for (auto& track : shape.tracks) track.headerLength = 0x184;
    BuiltDatabase built = BuildDatabase(shape);
    for (std::size_t i = 0; i < built.at.tracks.size(); ++i) {
      // The two tracks get different values here, 0x500 and 0x501.
      SetU32(built.bytes, built.at.tracks[i] + 0x70, static_cast<std::uint32_t>(0x500 + i));
    }
    env.MakeDevice(root, built.bytes);
    MakeFolder(Join(root, u"iPod_Control\\Device"));
    ASSERT_TRUE(WriteText(Join(root, u"iPod_Control\\Device\\SysInfo"), "ModelNumStr: xA146\n"));
    picture_ = Join(sourceRoot_, u"cover.bmp");
    ASSERT_TRUE(WriteBytes(picture_, EncodeBmp(SolidPicture(120, 90, {200, 30, 60}))));
    const auto other = Join(sourceRoot_, u"other.bmp");
    ASSERT_TRUE(WriteBytes(other, EncodeBmp(SolidPicture(64, 64, {0, 90, 200}))));
    // The earlier art comes from a different picture than the one the scenario writes, so a
    // replacement really changes the ArtworkDB.
    if (GetParam().artBefore) {
      ASSERT_EQ(KvSetTrackArtwork(Q(root), 1, Q(other), nullptr), 0);
    }
    // Must come after the earlier art is given and before the first RunOver, because Reset
    // restores from this snapshot.
    before_ = {ReadBytes(DatabasePath(root)), ReadBytes(Art(u"ArtworkDB"))};
    for (const char16_t* name : {u"F1028_1.ithmb", u"F1029_1.ithmb"}) {
      slotsBefore_.push_back(ReadBytes(Art(name)));
    }

    // With no fault injected this run must succeed and count as "after". Its trace sets how many
    // calls the tests go through: call n is trace_[n - 1].
    FaultPlatform counting(platform::Native());
    ASSERT_EQ(RunOver(counting), 0);
    trace_ = counting.Trace();
    ASSERT_TRUE(IsAfter(AtStartUp()));
  }

  std::u16string Art(std::u16string_view name) const {
    return Join(root, u"iPod_Control\\Artwork\\" + std::u16string(name));
  }

  // Puts the databases and image files back as the snapshot has them and drops the .bak and .new
  // files an interrupted run may leave. Without this, call n of a later run need not be the call
  // the trace names. The snapshot must hold a database, as it is dereferenced unchecked.
  void Reset() {
    ASSERT_TRUE(WriteBytes(DatabasePath(root), *before_.database));
    RemoveFile(DatabasePath(root) + u".bak");
    for (const char16_t* name : {u"ArtworkDB", u"ArtworkDB.bak", u"ArtworkDB.new"}) {
      RemoveFile(Art(name));
    }
    if (before_.art) {
      ASSERT_TRUE(WriteBytes(Art(u"ArtworkDB"), *before_.art));
    }
    // Same order as in SetUp, since slotsBefore_ is matched to these names by index.
    const char16_t* names[] = {u"F1028_1.ithmb", u"F1029_1.ithmb"};
    for (std::size_t i = 0; i < slotsBefore_.size(); ++i) {
      RemoveFile(Art(names[i]));
      if (slotsBefore_[i]) {
        ASSERT_TRUE(WriteBytes(Art(names[i]), *slotsBefore_[i]));
      }
    }
  }

  std::int32_t RunOver(FaultPlatform& faults) {
    // Done before the faulty platform is installed, so restoring the files neither fails nor adds
    // to the call count. The platform goes back on return, and the callers examine the device
    // undisturbed.
    Reset();
    const InstalledPlatform installed(faults);
    switch (GetParam().writer) {
      case Writer::Give:
        return KvSetTrackArtwork(Q(root), 2, Q(picture_), nullptr);
      case Writer::Replace:
        return KvSetTrackArtwork(Q(root), 1, Q(picture_), nullptr);
      case Writer::Remove:
        return KvSetTrackArtwork(Q(root), 1, nullptr, nullptr);
      case Writer::Delete:
        return KvDeleteTrack(Q(root), 1, nullptr);
    }
    return -1;
  }

  Pair AtStartUp() const {
    const auto database = ReadBytes(DatabasePath(root));
    // The length stated at offset 8 takes four bytes, hence at least 12. A file cut off at 500
    // bytes whose header states 900 is not whole, so the backup is read instead.
    const bool whole = database && database->size() >= 12 && TagAt(*database, 0) == "mhbd" &&
                       U32At(*database, 8) == database->size();
    const auto named = ReadBytes(Art(u"ArtworkDB"));
    const auto backup = ReadBytes(Art(u"ArtworkDB.bak"));
    return {whole ? database : ReadBytes(DatabasePath(root) + u".bak"),
            whole ? (named ? named : backup) : backup};
  }

  // Takes no backup into account: after a single failed call the writer kept running, so the files
  // must be right under their own names.
  Pair UnderTheirNames() const {
    return {ReadBytes(DatabasePath(root)), ReadBytes(Art(u"ArtworkDB"))};
  }

  // Every reference of the ArtworkDB inside its file, and every track with art naming one of
  // its images.
  bool Consistent(const Pair& pair) const {
    if (!pair.database || !CheckDatabase(*pair.database).Consistent()) return false;
    const auto model = itdb::model::ParseDatabase(*pair.database);
    if (!model) return false;
    const auto links = artwork::LinksOf(*model);
    if (!pair.art) {
      // Without an ArtworkDB there is nothing for a track to refer to, so no track may claim art.
      return std::none_of(links.begin(), links.end(), [](const auto& l) { return l.hasArt; });
    }
    const auto db = artwork::ParseArtworkDb(*pair.art);
    if (!db) return false;
    // Gives the real size of an image file, or nothing when it is missing, for CheckDamage to hold
    // the references against.
    const auto sizes = [this](const artwork::SlotFile& file) -> std::optional<std::uint64_t> {
      const std::string name = file.FileName();
      const auto bytes = ReadBytes(Art(std::u16string(name.begin(), name.end())));
      if (!bytes) return std::nullopt;
      return bytes->size();
    };
    if (artwork::CheckDamage(*db, sizes) != artwork::Damage::None) return false;
    const auto images = artwork::Images(*db);
    // Checked from track to image only. An image that no track names is accepted, which the
    // deletion case below depends on.
    for (const auto& link : links) {
      if (!link.hasArt) continue;
      const bool found = std::any_of(images.begin(), images.end(),
                                     [&](const auto& image) { return image.id == link.imageId; });
      if (!found) return false;
    }
    return true;
  }

  // Compares the two databases byte for byte but not the image files, so the tests check
  // Consistent as well.
  bool IsBefore(const Pair& pair) const {
    return pair.database == before_.database && pair.art == before_.art;
  }
  // Both files must differ from the snapshot; a pair with only one changed is neither before nor
  // after.
  bool IsAfter(const Pair& pair) const {
    return pair.database != before_.database && pair.art != before_.art && Consistent(pair);
  }

  std::u16string sourceRoot_ = env.Mount('H', platform::DriveType::Fixed);
  std::u16string picture_;
  Pair before_;
  std::vector<std::optional<ByteVector>> slotsBefore_;
  std::vector<std::string> trace_;
};

TEST_P(ArtworkPowerCut, AtAnyCallBothDatabasesAreOldOrNewAndEveryReferenceInsideItsFile) {
  for (std::size_t n = 1; n <= trace_.size(); ++n) {
    SCOPED_TRACE("cut from call " + std::to_string(n) + ": " + trace_[n - 1]);
    FaultPlatform faults(platform::Native());
    // No operation is named, so calls of every kind count. With n = 3 the first two go through,
    // and the third and those after it fail.
    faults.Inject(Fault{std::nullopt, static_cast<int>(n), true});
    (void)RunOver(faults);
    const Pair found = AtStartUp();
    ASSERT_TRUE(IsBefore(found) || IsAfter(found));
    EXPECT_TRUE(Consistent(found));
  }
}

TEST_P(ArtworkPowerCut, OneFailingCallEndsWithBothNewOrBothAsTheyWere) {
  for (std::size_t n = 1; n <= trace_.size(); ++n) {
    SCOPED_TRACE("call " + std::to_string(n) + " fails: " + trace_[n - 1]);
    FaultPlatform faults(platform::Native());
    // Here only call n fails, so the writer can still undo its work or carry on another way.
    faults.Inject(Fault{std::nullopt, static_cast<int>(n), false});
    const std::int32_t result = RunOver(faults);
    const Pair found = UnderTheirNames();
    // Success despite a failed call is allowed, but then the change must be complete. An error
    // code must leave both databases exactly as they were.
    if (result == 0) {
      // A deletion whose read of the ArtworkDB fails deletes the track all the same and leaves
      // its image, which no track links to any more, for the next write to drop.
      const bool artLeftAlone = GetParam().writer == Writer::Delete && found.art == before_.art &&
                                found.database != before_.database && Consistent(found);
      EXPECT_TRUE(IsAfter(found) || artLeftAlone);
    } else {
      EXPECT_TRUE(IsBefore(found)) << "result " << result;
      EXPECT_TRUE(Consistent(found));
    }
  }
}

// Only Give can start without art; there the ArtworkDB is absent before and has to exist
// afterwards.
const Scenario kScenarios[] = {
    {"FirstPictureOfTheDevice", Writer::Give, false}, {"PictureBesideAnother", Writer::Give, true},
    {"PictureReplaced", Writer::Replace, true},       {"PictureRemoved", Writer::Remove, true},
    {"TrackWithArtDeleted", Writer::Delete, true},
};

// The names become part of the test names, so they may hold only letters, digits and underscores,
// and must be unique.
INSTANTIATE_TEST_SUITE_P(Writes, ArtworkPowerCut, ::testing::ValuesIn(kScenarios),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace halyard::test
