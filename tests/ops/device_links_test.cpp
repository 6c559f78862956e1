// Links inside the device: a symbolic link or junction below the root would take a copy, a
// rewritten database or a deletion somewhere else. Each writer refuses as the step that would
// reach through it fails, and nothing outside the device changes.
#include <gtest/gtest.h>

#include <string>

#include "Qo_Halyard.h"
#include "support/test_data.h"
#include "transfer/add_fixture.h"

namespace halyard::test {
namespace {

enum class Writer { ExtendedAdd, Add, ExtendedDelete, Delete };

// A device with two tracks in F00 and an empty F23, and a folder on another drive for what the
// links lead to.
class LinkedDevice : public AddFixture {
 public:
  void Arrange() {
    DatabaseShape shape;
    shape.dataSetCount = 4;
    shape.tracks = SimpleTracks(2);  // their files are F00\T1.mp3 and F00\T2.mp3
    shape.masterIndexes = {MasterIndex::Sort};
    MakeDevice(BuildDatabase(shape).bytes);
    MakeMusicFolders();  // F23: the emptiest folder, where both adds copy
    ASSERT_TRUE(MakeFolder(music + u"F00"));
    ASSERT_TRUE(WriteBytes(music + u"F00\\T1.mp3", Pattern(10)));
    ASSERT_TRUE(WriteBytes(music + u"F00\\T2.mp3", Pattern(10)));
    ASSERT_TRUE(WriteBytes(source, DataFile("cbr128-stereo-plain.mp3")));
    ASSERT_TRUE(MakeFolder(media + u"elsewhere"));
  }

  std::int32_t Run(Writer writer) {
    const std::u16string mediaPath = music + u"F00\\T2.mp3";
    TrackEntry entry{};
    switch (writer) {
      case Writer::ExtendedAdd:
        return WithPlatform(faults, [&] {
          return KvAddTrack(Q(source), nullptr, Q(root), nullptr, nullptr, nullptr);
        });
      case Writer::Add:
        return AddFixture::Add(source, &entry);
      case Writer::ExtendedDelete:
        return WithPlatform(faults, [&] { return KvDeleteTrack(Q(root), 2, nullptr); });
      case Writer::Delete:
        return WithPlatform(faults,
                            [&] { return KvDeleteMusicEx(Q(root), 2, Q(mediaPath), nullptr); });
    }
    return -1;
  }

  std::u16string source = media + u"song.mp3";
  std::u16string elsewhere = media + u"elsewhere\\";
};

TEST(DeviceLinks, NoWriterReachesThroughALinkAtAnyLevel) {
  struct Case {
    const char16_t* level;  // the name below the root that is a link
    std::u16string path;    // below the root
    // KvAddTrack, KvWriteMusicEx, KvDeleteTrack, KvDeleteMusicEx; a deletion that goes on with
    // the database keeps the file it cannot reach.
    std::int32_t results[4];
  };
  const Case cases[] = {
      {u"iPod_Control", u"iPod_Control", {3, 3, 5, 7}},
      {u"iTunes", u"iPod_Control\\iTunes", {5, 5, 5, 7}},
      {u"Music", u"iPod_Control\\Music", {3, 3, 0, 0}},
      {u"F23", u"iPod_Control\\Music\\F23", {3, 3, 0, 0}},
      {u"F00", u"iPod_Control\\Music\\F00", {0, 0, 0, 0}},
      {u"iTunesDB", u"iPod_Control\\iTunes\\iTunesDB", {5, 5, 5, 7}},
      {u"the track's file", u"iPod_Control\\Music\\F00\\T2.mp3", {0, 0, 0, 0}},
  };
  const Writer writers[] = {Writer::ExtendedAdd, Writer::Add, Writer::ExtendedDelete,
                            Writer::Delete};
  for (const Case& c : cases) {
    for (std::size_t w = 0; w < 4; ++w) {
      SCOPED_TRACE(std::string(c.level, c.level + std::char_traits<char16_t>::length(c.level)) +
                   " with writer " + std::to_string(w));
      LinkedDevice t;
      t.Arrange();
      if (!MoveBehindLink(t.root + c.path, t.elsewhere + u"moved")) {
        GTEST_SKIP() << "no links on this platform";
      }
      const Tree outside = Snapshot(t.elsewhere);
      const Tree device = Snapshot(t.root);
      const std::int32_t result = t.Run(writers[w]);
      EXPECT_EQ(result, c.results[w]);
      EXPECT_EQ(Snapshot(t.elsewhere), outside) << Describe(Snapshot(t.elsewhere));
      if (result != 0) {
        EXPECT_EQ(Snapshot(t.root), device) << Describe(Snapshot(t.root));
      }
    }
  }
}

}  // namespace
}  // namespace halyard::test
