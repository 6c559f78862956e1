// Real media files through the exports alone: each is inspected for its duration, added, listed;
// some are deleted and the rest listed again. libgpod, where built, parses every state.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Qo_Halyard.h"
#include "support/db_builder.h"
#include "support/db_checker.h"
#include "support/drive_env.h"
#include "support/gpod_peer.h"
#include "support/test_data.h"

namespace halyard {
namespace {

const QoChar* Q(const std::u16string& text) {
  return reinterpret_cast<const QoChar*>(text.c_str());
}

std::u16string FromQo(const QoChar* text) {
  std::u16string out;
  for (; *text != 0; ++text) out.push_back(static_cast<char16_t>(*text));
  return out;
}

struct Added {
  std::int32_t id;
  std::u16string fileName;  // as listed: title and the extension of its file type
  std::u16string devicePath;
  std::size_t size;
};

class AddRoundTrip : public ::testing::Test {
 protected:
  // The listing and libgpod agree with `added`, in order.
  void ExpectListed(const std::vector<Added>& added) {
    const auto count = static_cast<std::int32_t>(added.size());
    ASSERT_EQ(KvGetMusicInfoEx(Q(root), nullptr, -1, nullptr), count);
    std::vector<TrackEntry> entries(added.size() + 1);
    ASSERT_EQ(KvGetMusicInfoEx(Q(root), entries.data(), count + 1, nullptr), count);
    for (std::size_t i = 0; i < added.size(); ++i) {
      EXPECT_EQ(entries[i].trackId, added[i].id);
      EXPECT_EQ(FromQo(entries[i].fileName), added[i].fileName);
      EXPECT_EQ(FromQo(entries[i].devicePath), added[i].devicePath);
      EXPECT_EQ(entries[i].fileSize, static_cast<std::int32_t>(added[i].size));
    }

    const auto database = test::ReadBytes(test::DatabasePath(root));
    ASSERT_TRUE(database.has_value());
    const auto check = test::CheckDatabase(*database);
    EXPECT_TRUE(check.Consistent()) << check.Report();
    if (!test::Gpod::Available()) return;
    std::string error;
    const auto parsed = test::Gpod::Parse(*database, &error);
    ASSERT_TRUE(parsed.has_value()) << error;
    ASSERT_EQ(parsed->tracks.size(), added.size());
    for (std::size_t i = 0; i < added.size(); ++i) {
      const auto& track = parsed->tracks[i];
      EXPECT_EQ(track.id, static_cast<std::uint32_t>(added[i].id));
      EXPECT_EQ(track.size, added[i].size);
      const std::u16string name = added[i].devicePath.substr(devicePrefix.size());
      EXPECT_EQ(test::Utf16(track.ipodPath), u":iPod_Control:Music:F23:" + name);
    }
    ASSERT_NE(parsed->Master(), nullptr);
    EXPECT_EQ(parsed->Master()->members.size(), added.size());
  }

  test::DriveEnv env;
  std::u16string root = env.Mount('E', platform::DriveType::Removable);
  std::u16string media = env.Mount('H', platform::DriveType::Fixed);
  std::u16string devicePrefix = root + u"iPod_Control\\Music\\F23\\";
};

TEST_F(AddRoundTrip, RealFilesAddedListedDeletedAndListedAgain) {
  test::DatabaseShape shape;
  shape.dataSetCount = 4;  // with an album list, so each add makes an album item too
  env.MakeDevice(root, test::BuildDatabase(shape).bytes);

  struct File {
    const char* name;
    std::u16string title;
    std::u16string listedExtension;
  };
  const File files[] = {
      {"cbr128-stereo-id3v1.mp3", u"cbr128-stereo-id3v1", u".mp3"},
      {"vbr-joint-id3v2.mp3", u"vbr-joint-id3v2", u".mp3"},
      {"aac-stereo.m4a", u"aac-stereo", u".m4a"},
      {"h264-aac-faststart.mp4", u"h264-aac-faststart", u".mp4"},
      {"mpeg4-aac.m4v", u"mpeg4-aac", u".m4v"},
  };
  std::vector<Added> added;
  const std::u16string names[] = {u"AAAA.mp3", u"AAAB.mp3", u"AAAA.m4a", u"AAAA.mp4", u"AAAA.m4v"};
  for (std::size_t i = 0; i < std::size(files); ++i) {
    SCOPED_TRACE(files[i].name);
    const auto bytes = test::DataFile(files[i].name);
    ASSERT_FALSE(bytes.empty());
    const std::u16string source = media + test::Utf16(files[i].name);
    ASSERT_TRUE(test::WriteBytes(source, bytes));
    const std::int32_t duration = KvGetFileDuration(Q(source));
    EXPECT_GT(duration, 0);
    TrackEntry entry{};
    DeviceSpace space{-1, -1};
    ASSERT_EQ(
        KvWriteMusicEx(Q(source), Q(files[i].title), duration, Q(root), &entry, nullptr, &space),
        QO_WRITE_OK);
    EXPECT_GE(space.totalMb, 0);
    const Added track{entry.trackId, files[i].title + files[i].listedExtension,
                      devicePrefix + names[i], bytes.size()};
    EXPECT_EQ(FromQo(entry.devicePath), track.devicePath);
    EXPECT_EQ(FromQo(entry.fileName), track.fileName);
    EXPECT_EQ(test::ReadBytes(track.devicePath), bytes);
    added.push_back(track);
    ExpectListed(added);
  }
  EXPECT_EQ(added.front().id, 1);
  for (std::size_t i = 1; i < added.size(); ++i) EXPECT_EQ(added[i].id, added[i - 1].id + 1);

  // Delete the second and the last, then add again: the freed name is used first.
  for (const std::size_t index : {std::size_t{4}, std::size_t{1}}) {
    EXPECT_EQ(KvDeleteMusicEx(Q(root), added[index].id, Q(added[index].devicePath), nullptr),
              QO_DELETE_OK);
    EXPECT_FALSE(test::Exists(added[index].devicePath));
    added.erase(added.begin() + static_cast<std::ptrdiff_t>(index));
    ExpectListed(added);
  }
  const std::u16string again = media + u"vbr-joint-id3v2.mp3";
  TrackEntry entry{};
  ASSERT_EQ(KvWriteMusicEx(Q(again), Q(u"again"), KvGetFileDuration(Q(again)), Q(root), &entry,
                           nullptr, nullptr),
            QO_WRITE_OK);
  EXPECT_EQ(FromQo(entry.devicePath), devicePrefix + u"AAAB.mp3");
  added.push_back({entry.trackId, u"again.mp3", devicePrefix + u"AAAB.mp3",
                   test::DataFile("vbr-joint-id3v2.mp3").size()});
  ExpectListed(added);
}

}  // namespace
}  // namespace halyard
