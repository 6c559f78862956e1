// Databases written by real devices' desktop software and by other programs, put on a device and
// rewritten: a track added, then an original track and the added one deleted again. libgpod must
// read every result with the tracks and master playlist members expected.
#include <set>
#include <string>
#include <vector>

#include "itdb/device_fixture.h"
#include "itdb/gpod_expect.h"
#include "itdb/image_walk.h"
#include "ops/add_to_device.h"
#include "ops/operations.h"
#include "support/test_data.h"

namespace halyard {
namespace {

using test::ByteVector;
using test::U32At;

// Installs each stored database on the test device, adds a track, then deletes an original track
// and the added one, checking after every rewrite that the lengths add up and that libgpod reads
// what is expected. The expected state travels in ids and master, so each change to the device
// must be mirrored in both before the next check. Track ids are read at offset 16 of each track
// record, in the order the walk meets them.
std::vector<std::uint32_t> TrackIds(const ByteVector& db) {
  const auto w = test::Walk(db);
  std::vector<std::uint32_t> ids;
  for (std::size_t track : w.tracks) ids.push_back(U32At(db, track + 16));
  return ids;
}

// Erasing by key removes every equal entry, so {5, 5, 7} without 5 gives {7}. The set is taken by
// value, which leaves the caller's own copy unchanged.
std::multiset<std::uint32_t> Without(std::multiset<std::uint32_t> ids, std::uint32_t id) {
  ids.erase(id);
  return ids;
}

class RealDatabaseTest : public test::DeviceTest {
 protected:
  bool Insert(std::int32_t* newId) {
    const auto old = Database();
    return ops::EnterTrack(test::DatabasePath(root).c_str(), media.c_str(), old, u"Added", 1000,
                           newId);
  }

  std::u16string media = PutMedia(u":iPod_Control:Music:F23:AAAA.mp3", 10);
};

TEST_F(RealDatabaseTest, RewritableLayoutsTakeATrackAndGiveOneBack) {
  const auto files = test::RealWorldFiles("databases-reshaped");
  if (files.empty()) GTEST_SKIP() << "no real-world databases beside the checkout";
  for (const auto& file : files) {
    SCOPED_TRACE(file);
    const ByteVector original = test::FileBytes(file);
    ASSERT_FALSE(original.empty());
    Install(original);
    auto ids = TrackIds(original);
    std::multiset<std::uint32_t> master;
    if (test::Gpod::Available()) {
      const auto parsed = test::Gpod::Parse(original);
      ASSERT_TRUE(parsed && parsed->Master());
      master = parsed->Master()->MemberSet();
    }

    std::int32_t newId = 0;
    ASSERT_TRUE(Insert(&newId)) << "insertion refused";
    const auto added = static_cast<std::uint32_t>(newId);
    test::ExpectLengthsAddUp(Database());
    ids.push_back(added);
    master.insert(added);
    test::ExpectLibgpodReads(Database(), ids, master);

    std::vector<std::uint32_t> deletions{added};
    // The original track goes first, while the added one is still there: ids {10, 20, 99} with 99
    // added give the deletions {10, 99}. A database that was empty holds only the added id, which
    // must not be deleted twice.
    if (ids.size() > 1) deletions.insert(deletions.begin(), ids.front());
    for (const std::uint32_t gone : deletions) {
      SCOPED_TRACE(gone);
      ASSERT_EQ(ops::DeleteMusic(u"E:\\", static_cast<std::int32_t>(gone), u"", nullptr), 0);
      test::ExpectLengthsAddUp(Database());
      // Both deletions were taken from ids, so the search finds its element. Erasing keeps the
      // order of the rest, which the comparison below checks too.
      ids.erase(std::find(ids.begin(), ids.end(), gone));
      master = Without(master, gone);
      EXPECT_EQ(TrackIds(Database()), ids);
      test::ExpectLibgpodReads(Database(), ids, master);
    }
  }
}

}  // namespace
}  // namespace halyard
