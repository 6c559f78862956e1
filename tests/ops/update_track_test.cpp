// KvUpdateTrack on a device: the corrected track lists as it was stored and libgpod reads it so;
// every refusal and failure leaves the device as it was, the output record untouched.
#include <gtest/gtest.h>

#include <cstring>

#include "Qo_Halyard.h"
#include "support/gpod_peer.h"
#include "support/installed_platform.h"
#include "transfer/add_fixture.h"

namespace halyard::test {
namespace {

void SetText(QoChar (&field)[256], std::u16string_view text) {
  for (std::size_t i = 0; i < 256; ++i) field[i] = i < text.size() ? text[i] : 0;
}

bool HasBackup(const std::u16string& root) {
  return ReadBytes(DatabasePath(root) + u".bak").has_value();
}

class UpdateTrackOnDevice : public AddFixture, public ::testing::Test {
 protected:
  void SetUp() override {
    DatabaseShape shape;
    shape.dataSetCount = 4;
    shape.tracks = SimpleTracks(3);
    shape.masterIndexes = {MasterIndex::Sort, MasterIndex::Jump};
    MakeDevice(BuildDatabase(shape).bytes);
    tags.structSize = sizeof tags;
    SetText(tags.title, u"Corrected");
    SetText(tags.artist, u"Right Artist");
    SetText(tags.album, u"Right Album");
    tags.year = 1987;
  }

  std::int32_t Update(std::int32_t id, const MediaTags* with, std::uint32_t fields,
                      std::int32_t rating, TrackDetails* updated,
                      const std::u16string& drive = u"E:\\") {
    return WithPlatform(faults, [&] {
      return KvUpdateTrack(Q(drive), id, with, fields, rating, updated, nullptr);
    });
  }

  MediaTags tags{};
};

TEST_F(UpdateTrackOnDevice, StoresTheNamedFieldsAndListsTheTrackAsStored) {
  TrackDetails updated{};
  updated.structSize = sizeof updated;
  ASSERT_EQ(Update(2, &tags, QO_FIELD_TITLE | QO_FIELD_ARTIST | QO_FIELD_RATING, 59, &updated),
            QO_RESULT_OK);
  EXPECT_EQ(FromQo(updated.title), u"Corrected");
  EXPECT_EQ(FromQo(updated.artist), u"Right Artist");
  EXPECT_EQ(FromQo(updated.album), u"") << "album not named in fields";
  EXPECT_EQ(updated.year, 0) << "year not named in fields";
  EXPECT_EQ(updated.rating, 40u);
  EXPECT_TRUE(HasBackup(root));

  TrackDetails listed[3]{};
  listed[0].structSize = sizeof listed[0];
  ASSERT_EQ(WithPlatform(faults, [&] { return KvListTracks(Q(root), listed, 3, nullptr); }), 3);
  EXPECT_EQ(std::memcmp(&listed[1], &updated, sizeof updated), 0);
  if (Gpod::Available()) {
    const auto details = Gpod::Details(Database());
    ASSERT_TRUE(details);
    ASSERT_EQ(details->size(), 3u);
    EXPECT_EQ((*details)[1].title, "Corrected");
    EXPECT_EQ((*details)[1].artist, "Right Artist");
    EXPECT_EQ((*details)[1].rating, 40u);
    EXPECT_EQ((*details)[0].title, "Track 1");
  }
  // The rating alone needs no record; an empty title loses its string record.
  SetText(tags.title, u"");
  ASSERT_EQ(Update(2, &tags, QO_FIELD_TITLE, 0, nullptr), QO_RESULT_OK);
  ASSERT_EQ(Update(2, nullptr, QO_FIELD_RATING, 100, &updated), QO_RESULT_OK);
  EXPECT_EQ(FromQo(updated.title), u"");
  EXPECT_EQ(updated.rating, 100u);
}

TEST_F(UpdateTrackOnDevice, RefusalsChangeNothing) {
  const Tree before = Snapshot(root);
  TrackDetails updated{};
  updated.structSize = sizeof updated;
  updated.trackId = 77;
  MediaTags wrongSize = tags;
  wrongSize.structSize = 8;
  struct Case {
    const char* what;
    std::int32_t id;
    const MediaTags* tags;
    std::uint32_t fields;
    std::int32_t rating;
    std::int32_t result;
  };
  const Case cases[] = {
      {"no fields", 1, &tags, 0, 0, QO_RESULT_BAD_ARGUMENT},
      {"a bit outside the list", 1, &tags, QO_FIELD_TITLE | 0x20000u, 0, QO_RESULT_BAD_ARGUMENT},
      {"a tag bit without tags", 1, nullptr, QO_FIELD_YEAR, 0, QO_RESULT_BAD_ARGUMENT},
      {"tags of another size", 1, &wrongSize, QO_FIELD_TITLE, 0, QO_RESULT_BAD_ARGUMENT},
      {"rating below 0", 1, nullptr, QO_FIELD_RATING, -1, QO_RESULT_BAD_ARGUMENT},
      {"rating above 100", 1, nullptr, QO_FIELD_RATING, 101, QO_RESULT_BAD_ARGUMENT},
      {"no such track", 9, &tags, QO_FIELD_TITLE, 0, QO_RESULT_NO_SUCH_TRACK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log.Clear();
    EXPECT_EQ(Update(c.id, c.tags, c.fields, c.rating, &updated), c.result);
    // One line on entry and one for the failure.
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines.front(), u"In the function of KvUpdateTrack.\r");
  }
  EXPECT_EQ(Update(1, &tags, QO_FIELD_TITLE, 0, &updated, u"Q:\\"), QO_RESULT_NO_DEVICE);
  TrackDetails wrongRecord{};
  wrongRecord.structSize = 12;
  EXPECT_EQ(Update(1, &tags, QO_FIELD_TITLE, 0, &wrongRecord), QO_RESULT_BAD_ARGUMENT);
  EXPECT_EQ(updated.trackId, 77);
  EXPECT_EQ(Snapshot(root), before) << Describe(Snapshot(root));

  ByteVector damaged = Database();
  SetU32(damaged, 8, static_cast<std::uint32_t>(damaged.size() + 1));
  ASSERT_TRUE(WriteBytes(DatabasePath(root), damaged));
  const Tree damagedTree = Snapshot(root);
  EXPECT_EQ(Update(1, &tags, QO_FIELD_TITLE, 0, &updated), QO_RESULT_DAMAGED);
  EXPECT_EQ(Snapshot(root), damagedTree);
  RemoveFile(DatabasePath(root));
  EXPECT_EQ(Update(1, &tags, QO_FIELD_TITLE, 0, &updated), QO_RESULT_NOT_READ);
  EXPECT_EQ(updated.trackId, 77);
}

TEST_F(UpdateTrackOnDevice, AFailedReplacementLeavesTheOldDatabase) {
  const ByteVector before = Database();
  faults.Inject(platform::Fault{platform::Operation::WriteFile, 1, false, u"iTunesDB"});
  TrackDetails updated{};
  updated.structSize = sizeof updated;
  EXPECT_EQ(Update(1, &tags, QO_FIELD_TITLE, 0, &updated), QO_RESULT_NOT_REWRITTEN);
  EXPECT_EQ(Database(), before);
  EXPECT_EQ(updated.trackId, 0) << "the output is left as it was";
}

}  // namespace
}  // namespace halyard::test
