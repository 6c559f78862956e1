// KvSetTrackArtwork on a device, and the pictures KvAddTrack and KvDeleteTrack give and take: the
// thumbnails' pixels in every format, the links both ways, sharing on the models that share art,
// removal, and the refusals that leave the device exactly as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Qo_Halyard.h"
#include "artwork/artwork_db.h"
#include "artwork/artwork_model.h"
#include "artwork/cover_formats.h"
#include "artwork/thumbnail.h"
#include "artwork/track_artwork.h"
#include "itdb/database_model.h"
#include "support/picture_files.h"
#include "support/test_data.h"
#include "support/unix_shell.h"
#include "transfer/add_fixture.h"

namespace halyard::test {
namespace {

using artwork::ArtworkDb;
using artwork::Image;
using artwork::SlotFile;
using artwork::ThumbnailRef;

constexpr char kVideo[] = "ModelNumStr: xA146\n";  // formats 1028, 1029; one image a track
constexpr char kClassic[] = "ModelNumStr: xB147\nFirewireGuid: 0x000A27001A2B3C4D\n";
constexpr char kNanoFirst[] = "ModelNumStr: xA350\n";  // formats 1031, 1027
constexpr char kMini[] = "ModelNumStr: x9160\n";
constexpr char kShuffle[] = "ModelNumStr: xA546\n";
constexpr std::uint64_t kFirstDbid = 0x1111222233330001ull;
constexpr std::uint32_t kHeaderWithImageId = 0x184;

#ifdef HALYARD_GPOD_ARTWORK
constexpr const char* kGpodArtwork = HALYARD_GPOD_ARTWORK;
#else
constexpr const char* kGpodArtwork = nullptr;
#endif

// An MP3 whose ID3v2 tag holds one APIC frame, the front cover: the JPEG of tests/data.
ByteVector SongWithCover(ByteVector& jpeg) {
  jpeg = FileBytes(TestDataPath("pictures/baseline-420.jpg"));
  ByteVector frame;
  for (const char c : std::string("\0image/jpeg\0\x03\0", 14)) frame.push_back(std::byte(c));
  frame.insert(frame.end(), jpeg.begin(), jpeg.end());
  ByteVector tag = Bytes("ID3");
  for (const int b : {3, 0, 0}) tag.push_back(std::byte(b));
  const std::size_t body = 10 + frame.size();
  for (int shift = 21; shift >= 0; shift -= 7) tag.push_back(std::byte((body >> shift) & 0x7F));
  for (const char c : std::string("APIC")) tag.push_back(std::byte(c));
  for (int shift = 24; shift >= 0; shift -= 8) {
    tag.push_back(std::byte((frame.size() >> shift) & 0xFF));
  }
  tag.push_back(std::byte{0});
  tag.push_back(std::byte{0});
  tag.insert(tag.end(), frame.begin(), frame.end());
  const auto mp3 = DataFile("cbr64-mono.mp3");
  tag.insert(tag.end(), mp3.begin(), mp3.end());
  return tag;
}

class TrackArtwork : public AddFixture, public ::testing::Test {
 protected:
  void SetUp() override {
    DatabaseShape shape;
    shape.dataSetCount = 4;
    const char16_t* albums[] = {u"One Album", u"One Album", u"Other Album"};
    for (int i = 0; i < 3; ++i) {
      TrackShape track =
          SimpleTrack(i + 1, u"Track " + std::u16string(1, static_cast<char16_t>(u'1' + i)));
      track.headerLength = kHeaderWithImageId;
      track.otherStrings = {{3, albums[i]}};
      shape.tracks.push_back(track);
    }
    BuiltDatabase built = BuildDatabase(shape);
    for (std::size_t i = 0; i < built.at.tracks.size(); ++i) {
      const std::uint64_t dbid = kFirstDbid + i;
      SetU32(built.bytes, built.at.tracks[i] + 0x70, static_cast<std::uint32_t>(dbid));
      SetU32(built.bytes, built.at.tracks[i] + 0x74, static_cast<std::uint32_t>(dbid >> 32));
    }
    MakeDevice(built.bytes);
    MakeFolder(root + u"iPod_Control\\Device");
    red = PictureFile(u"red.bmp", SolidPicture(300, 300, {255, 0, 0}));
    blue = PictureFile(u"blue.bmp", SolidPicture(300, 300, {0, 0, 255}));
  }

  void Model(const char* sysInfo) {
    ASSERT_TRUE(WriteText(root + u"iPod_Control\\Device\\SysInfo", sysInfo));
  }
  std::u16string PictureFile(std::u16string_view name, const Picture& picture) {
    const std::u16string path = media + std::u16string(name);
    EXPECT_TRUE(WriteBytes(path, EncodeBmp(picture)));
    return path;
  }
  std::int32_t Set(std::int32_t id, const std::u16string* picture) {
    return WithPlatform(faults, [&] {
      return KvSetTrackArtwork(Q(root), id, picture == nullptr ? nullptr : Q(*picture), nullptr);
    });
  }
  std::u16string ArtPath(std::u16string_view name) const {
    return root + u"iPod_Control\\Artwork\\" + std::u16string(name);
  }
  std::optional<ArtworkDb> Art() const {
    const auto bytes = ReadBytes(ArtPath(u"ArtworkDB"));
    if (!bytes) return std::nullopt;
    return artwork::ParseArtworkDb(*bytes);
  }
  std::vector<artwork::TrackLink> Links() const {
    return artwork::LinksOf(*itdb::model::ParseDatabase(Database()));
  }
  std::u16string SlotPath(const SlotFile& file) const {
    const std::string name = file.FileName();
    return ArtPath(std::u16string(name.begin(), name.end()));
  }
  artwork::FileSizeOf Sizes() const {
    return [this](const SlotFile& file) -> std::optional<std::uint64_t> {
      const auto bytes = ReadBytes(SlotPath(file));
      if (!bytes) return std::nullopt;
      return bytes->size();
    };
  }
  ByteVector Slot(const ThumbnailRef& thumbnail) const {
    const auto bytes = ReadBytes(SlotPath(*thumbnail.file)).value_or(ByteVector{});
    if (bytes.size() < std::size_t{thumbnail.offset} + thumbnail.size) return {};
    return ByteVector(bytes.begin() + thumbnail.offset,
                      bytes.begin() + thumbnail.offset + thumbnail.size);
  }
  // The image the track at `index` links, as the ArtworkDB holds it; none when it has no art.
  std::optional<Image> ImageOf(std::size_t index) const {
    const auto links = Links();
    const auto db = Art();
    if (!db || index >= links.size() || !links[index].hasArt || !links[index].imageId) {
      return std::nullopt;
    }
    for (const Image& image : artwork::Images(*db)) {
      if (image.id == *links[index].imageId) return image;
    }
    return std::nullopt;
  }

  // What libgpod reads of a copy of the device (its database, SysInfo, ArtworkDB and the
  // .ithmb files named): one line per track.
  bool GpodRead(const std::vector<std::string>& slotFiles, std::vector<std::string>& lines) {
    const ScratchPath folder = NewScratchPath("track-artwork");
    for (const char* sub : {"", "/iPod_Control", "/iPod_Control/iTunes", "/iPod_Control/Artwork",
                            "/iPod_Control/Device"}) {
      if (!RunShell("mkdir '" + folder.shell + sub + "'").succeeded) return false;
    }
    bool copied = true;
    const auto copy = [&](const std::u16string& from, const std::string& to) {
      const auto bytes = ReadBytes(from);
      copied = copied && bytes.has_value();
      if (!bytes) return;
      std::ofstream out(folder.open + to, std::ios::binary);
      out.write(reinterpret_cast<const char*>(bytes->data()),
                static_cast<std::streamsize>(bytes->size()));
    };
    copy(DatabasePath(root), "/iPod_Control/iTunes/iTunesDB");
    copy(root + u"iPod_Control\\Device\\SysInfo", "/iPod_Control/Device/SysInfo");
    std::vector<std::string> names = slotFiles;
    names.push_back("ArtworkDB");
    for (const std::string& name : names) {
      copy(ArtPath(std::u16string(name.begin(), name.end())), "/iPod_Control/Artwork/" + name);
    }
    const auto run = RunShell("'" + std::string(kGpodArtwork) + "' read '" + folder.shell + "'");
    RunShell("rm -rf '" + folder.shell + "'");
    std::istringstream text(run.output);
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return copied && run.succeeded;
  }

  std::u16string red;
  std::u16string blue;
};

// Every pixel a picture of one colour covers holds that colour's RGB565 value, every pixel a
// row's alignment adds the background's, in every format of the model; the track and its image
// link each other.
TEST_F(TrackArtwork, ASolidColourFillsEverySlotOfEveryFormat) {
  struct Case {
    const char* sysInfo;
    std::vector<std::uint32_t> formats;
  };
  const Case cases[] = {
      {kVideo, {1028, 1029}},
      {kNanoFirst, {1031, 1027}},
      {kClassic, {1055, 1068, 1060, 1061}},
  };
  const std::uint16_t red565 = artwork::PackRgb565({255, 0, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sysInfo);
    Model(c.sysInfo);
    for (const char16_t* name : {u"ArtworkDB", u"ArtworkDB.bak"}) RemoveFile(ArtPath(name));
    ASSERT_EQ(Set(2, &red), QO_RESULT_OK);
    const auto image = ImageOf(1);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->songId, kFirstDbid + 1);
    EXPECT_EQ(image->sourceSize, ReadBytes(red)->size());
    const auto db = Art();
    EXPECT_EQ(artwork::CheckDamage(*db, Sizes()), artwork::Damage::None);
    std::vector<std::uint32_t> listed;
    for (const auto& format : artwork::Formats(*db)) listed.push_back(format.formatId);
    EXPECT_EQ(listed, c.formats);
    ASSERT_EQ(image->thumbnails.size(), c.formats.size());
    for (std::size_t k = 0; k < c.formats.size(); ++k) {
      const ThumbnailRef& thumbnail = image->thumbnails[k];
      const auto format = *artwork::KnownFormat(thumbnail.formatId);
      EXPECT_EQ(thumbnail.formatId, c.formats[k]);
      EXPECT_EQ(thumbnail.size, format.SlotBytes());
      EXPECT_EQ(thumbnail.width, format.width) << "a square picture fills the slot";
      EXPECT_EQ(thumbnail.horizontalPadding, 0);
      const std::uint16_t back = artwork::PackRgb565(
          format.backColor == 0 ? artwork::Rgb{0, 0, 0} : artwork::Rgb{255, 255, 255});
      const ByteVector slot = Slot(thumbnail);
      ASSERT_EQ(slot.size(), thumbnail.size);
      std::size_t wrong = 0;
      for (std::size_t pixel = 0; pixel < slot.size() / 2; ++pixel) {
        const auto value =
            static_cast<std::uint16_t>(std::to_integer<unsigned>(slot[2 * pixel]) |
                                       std::to_integer<unsigned>(slot[2 * pixel + 1]) << 8);
        const bool inPicture = pixel % format.RowPixels() < format.width;
        if (value != (inPicture ? red565 : back)) ++wrong;
      }
      EXPECT_EQ(wrong, 0u) << "format " << thumbnail.formatId;
    }
    const auto links = Links();
    EXPECT_FALSE(links[0].hasArt);
    EXPECT_FALSE(links[2].hasArt);
  }
}

// A tall picture is centred with its margins in the background colour, and the ArtworkDB says
// where: the width with the left margin, and the margin itself.
TEST_F(TrackArtwork, ANarrowPictureIsCentredOnTheBackground) {
  Model(kVideo);
  const auto tall = PictureFile(u"tall.bmp", SolidPicture(50, 100, {0, 255, 0}));
  ASSERT_EQ(Set(1, &tall), QO_RESULT_OK);
  const auto image = ImageOf(0);
  ASSERT_TRUE(image);
  const ThumbnailRef& small = image->thumbnails[0];  // 1028: 100 x 100, white
  EXPECT_EQ(small.horizontalPadding, 25);
  EXPECT_EQ(small.verticalPadding, 0);
  EXPECT_EQ(small.width, 75);
  EXPECT_EQ(small.height, 100);
  const ByteVector slot = Slot(small);
  const auto at = [&](std::size_t x, std::size_t y) {
    const std::size_t i = 2 * (y * 100 + x);
    return static_cast<std::uint16_t>(std::to_integer<unsigned>(slot[i]) |
                                      std::to_integer<unsigned>(slot[i + 1]) << 8);
  };
  EXPECT_EQ(at(10, 50), 0xFFFF) << "margin";
  EXPECT_EQ(at(50, 50), artwork::PackRgb565({0, 255, 0}));
  EXPECT_EQ(at(90, 50), 0xFFFF) << "margin";
}

// On a classic two tracks of one album with one picture share one image; a track of another
// album, or with another picture, has its own; where art is not shared, every track has its own.
TEST_F(TrackArtwork, TracksOfOneAlbumWithOnePictureShareOneImageWhereTheModelShares) {
  struct Case {
    const char* sysInfo;
    bool shares;
  };
  for (const Case& c : {Case{kClassic, true}, Case{kVideo, false}}) {
    SCOPED_TRACE(c.sysInfo);
    Model(c.sysInfo);
    ASSERT_EQ(Set(1, &red), QO_RESULT_OK);
    ASSERT_EQ(Set(2, &red), QO_RESULT_OK);
    ASSERT_EQ(Set(3, &red), QO_RESULT_OK);
    auto links = Links();
    EXPECT_EQ(links[0].imageId == links[1].imageId, c.shares);
    EXPECT_NE(links[0].imageId, links[2].imageId) << "another album";
    EXPECT_EQ(artwork::Images(*Art()).size(), c.shares ? 2u : 3u);

    // Another picture for the second: its own image; the first keeps the one it had.
    const auto first = links[0].imageId;
    ASSERT_EQ(Set(2, &blue), QO_RESULT_OK);
    links = Links();
    EXPECT_EQ(links[0].imageId, first);
    EXPECT_NE(links[1].imageId, first);
    EXPECT_EQ(artwork::Images(*Art()).size(), 3u);
    EXPECT_EQ(artwork::CheckDamage(*Art(), Sizes()), artwork::Damage::None);
    for (const char16_t* name : {u"ArtworkDB", u"ArtworkDB.bak"}) RemoveFile(ArtPath(name));
  }
}

// Removing a track's art unlinks it; its image goes when no other track links to it, while its
// slots stay in the files, unused.
TEST_F(TrackArtwork, RemovalDropsTheImageOnceNoTrackLinksToIt) {
  Model(kClassic);
  ASSERT_EQ(Set(1, &red), QO_RESULT_OK);
  ASSERT_EQ(Set(2, &red), QO_RESULT_OK);
  const auto shared = ImageOf(0);
  ASSERT_TRUE(shared);
  const auto slotFile = *shared->thumbnails[0].file;
  const auto filled = ReadBytes(SlotPath(slotFile))->size();

  ASSERT_EQ(Set(1, nullptr), QO_RESULT_OK);
  EXPECT_FALSE(Links()[0].hasArt);
  ASSERT_TRUE(ImageOf(1));
  EXPECT_EQ(ImageOf(1)->id, shared->id) << "the second still shows it";
  ASSERT_EQ(Set(2, nullptr), QO_RESULT_OK);
  EXPECT_FALSE(Links()[1].hasArt);
  EXPECT_TRUE(artwork::Images(*Art()).empty());
  EXPECT_EQ(ReadBytes(SlotPath(slotFile))->size(), filled);
  // A track without art loses nothing more.
  ASSERT_EQ(Set(2, nullptr), QO_RESULT_OK);
}

TEST_F(TrackArtwork, RefusalsChangeNothing) {
  Model(kVideo);
  ASSERT_EQ(Set(1, &red), QO_RESULT_OK);
  const Tree before = Snapshot(root);
  const auto text = media + u"notes.txt";
  ASSERT_TRUE(WriteText(text, "not a picture"));
  const auto song = media + u"song.mp3";
  ASSERT_TRUE(WriteBytes(song, DataFile("cbr64-mono.mp3")));
  const auto huge = media + u"huge.png";
  ASSERT_TRUE(WriteBytes(huge, WithPngSize(EncodePng(SolidPicture(1, 1, {1, 2, 3})), 9000, 10)));
  const std::u16string empty;
  const auto missing = media + u"missing.jpg";
  struct Case {
    const char* what;
    std::int32_t id;
    const std::u16string* picture;
    std::int32_t result;
  };
  const Case cases[] = {
      {"no such track", 9, &red, QO_RESULT_NO_SUCH_TRACK},
      {"not a picture", 2, &text, QO_RESULT_NO_PICTURE},
      {"a song without a picture", 2, &song, QO_RESULT_NO_PICTURE},
      {"wider than 8,192 pixels", 2, &huge, QO_RESULT_NO_PICTURE},
      {"a missing file", 2, &missing, QO_RESULT_NO_PICTURE},
      {"an empty path", 2, &empty, QO_RESULT_BAD_ARGUMENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log.Clear();
    EXPECT_EQ(Set(c.id, c.picture), c.result);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines.front(), u"In the function of KvSetTrackArtwork.\r");
  }
  EXPECT_EQ(WithPlatform(faults, [&] { return KvSetTrackArtwork(Q(u"Q:\\"), 1, Q(red), nullptr); }),
            QO_RESULT_NO_DEVICE);
  // An ArtworkDB that is there but does not read: 6, for a picture as for a removal.
  faults.Inject({platform::Operation::ReadFile, 1, true, u"ArtworkDB"});
  EXPECT_EQ(Set(2, &red), QO_RESULT_NOT_READ);
  EXPECT_EQ(Set(1, nullptr), QO_RESULT_NOT_READ);
  faults.ClearFaults();
  EXPECT_EQ(Snapshot(root), before) << Describe(Snapshot(root));
}

// A model without a colour screen takes no picture (17) and its files stay as they were; an add
// of a song with a picture enters the song without one.
TEST_F(TrackArtwork, ModelsWithoutAColourScreenTakeNoPicture) {
  MakeMusicFolders();
  for (const char* sysInfo : {kMini, kShuffle}) {
    SCOPED_TRACE(sysInfo);
    Model(sysInfo);
    const Tree before = Snapshot(root);
    EXPECT_EQ(Set(1, &red), QO_RESULT_CANNOT_PLAY);
    EXPECT_EQ(Snapshot(root), before);
  }
  Model(kMini);
  const auto song = media + u"with-cover.mp3";
  ByteVector jpeg;
  ASSERT_TRUE(WriteBytes(song, SongWithCover(jpeg)));
  TrackDetails added{};
  added.structSize = sizeof added;
  ASSERT_EQ(
      WithPlatform(faults,
                   [&] { return KvAddTrack(Q(song), nullptr, Q(root), &added, nullptr, nullptr); }),
      QO_RESULT_OK);
  EXPECT_FALSE(Links().back().hasArt);
  EXPECT_FALSE(Exists(ArtPath(u"ArtworkDB")));
}

// Damage in the ArtworkDB (a slot past the end of its file, counts its records do not fill) is
// refused with 11 and the device is left exactly as it was. Removing a track's art is allowed
// where the only damage is references outside their files: it drops references only.
TEST_F(TrackArtwork, ADamagedArtworkDbIsRefusedAndNeverMadeWorse) {
  Model(kVideo);
  ASSERT_EQ(Set(1, &red), QO_RESULT_OK);
  ASSERT_EQ(Set(2, &blue), QO_RESULT_OK);
  const ByteVector art = *ReadBytes(ArtPath(u"ArtworkDB"));
  const auto slots = ReadBytes(ArtPath(u"F1029_1.ithmb"));
  ASSERT_TRUE(slots);

  struct Case {
    const char* what;
    bool cutSlots;     // F1029_1.ithmb loses the second image's slot
    bool wrongCounts;  // the image list claims one image more than it holds
    std::int32_t removal;
  };
  const Case cases[] = {
      {"a slot past the end of its file", true, false, QO_RESULT_OK},
      {"counts the records do not fill", false, true, QO_RESULT_DAMAGED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(WriteBytes(ArtPath(u"ArtworkDB"), art));
    ASSERT_TRUE(WriteBytes(ArtPath(u"F1029_1.ithmb"), *slots));
    if (c.cutSlots) {
      ASSERT_TRUE(WriteBytes(ArtPath(u"F1029_1.ithmb"),
                             ByteVector(slots->begin(), slots->begin() + slots->size() / 2)));
    }
    if (c.wrongCounts) {
      ByteVector damaged = art;
      // The first data set's list: mhfd, mhsd, then mhli with its count at 8.
      const std::size_t list = U32At(art, 4) + U32At(art, U32At(art, 4) + 4);
      ASSERT_EQ(TagAt(art, list), "mhli");
      SetU32(damaged, list + 8, U32At(art, list + 8) + 1);
      ASSERT_TRUE(WriteBytes(ArtPath(u"ArtworkDB"), damaged));
    }
    const Tree before = Snapshot(root);
    EXPECT_EQ(Set(3, &red), QO_RESULT_DAMAGED);
    EXPECT_EQ(Set(1, &blue), QO_RESULT_DAMAGED);
    EXPECT_EQ(Snapshot(root), before);

    // The first track's art goes; the second's reference, outside its file, stays.
    EXPECT_EQ(Set(1, nullptr), c.removal);
    if (c.removal == QO_RESULT_OK) {
      EXPECT_FALSE(Links()[0].hasArt);
      const auto images = artwork::Images(*Art());
      ASSERT_EQ(images.size(), 1u);
      EXPECT_EQ(images[0].songId, kFirstDbid + 1);
      EXPECT_EQ(artwork::ImagesOutsideFiles(*Art(), Sizes()),
                std::vector<std::uint32_t>{images[0].id});
    } else {
      EXPECT_EQ(Snapshot(root), before);
    }
  }
}

// KvAddTrack gives the song the picture its tags carry; KvDeleteTrack drops that image again
// once no remaining track links to it. Both databases change in one replacement each.
TEST_F(TrackArtwork, AddTakesTheEmbeddedPictureAndDeleteDropsIt) {
  Model(kClassic);
  MakeMusicFolders();
  ASSERT_EQ(Set(1, &red), QO_RESULT_OK);
  ByteVector jpeg;
  const ByteVector covered = SongWithCover(jpeg);
  ASSERT_FALSE(jpeg.empty());
  const auto song = media + u"covered.mp3";
  ASSERT_TRUE(WriteBytes(song, covered));
  const auto artBeforeAdd = ReadBytes(ArtPath(u"ArtworkDB"));

  TrackDetails added{};
  added.structSize = sizeof added;
  ASSERT_EQ(
      WithPlatform(faults,
                   [&] { return KvAddTrack(Q(song), nullptr, Q(root), &added, nullptr, nullptr); }),
      QO_RESULT_OK);
  EXPECT_EQ(ReadBytes(ArtPath(u"ArtworkDB.bak")), artBeforeAdd) << "kept as its backup";
  const auto links = Links();
  ASSERT_EQ(links.size(), 4u);
  EXPECT_TRUE(links[3].hasArt);
  const auto image = ImageOf(3);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->sourceSize, jpeg.size());
  EXPECT_EQ(image->thumbnails.size(), 4u);
  EXPECT_EQ(artwork::Images(*Art()).size(), 2u);

  ASSERT_EQ(WithPlatform(faults, [&] { return KvDeleteTrack(Q(root), added.trackId, nullptr); }),
            QO_RESULT_OK);
  const auto left = artwork::Images(*Art());
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].songId, kFirstDbid) << "the first track's image stays";
  // A deletion of a track without art leaves the ArtworkDB alone.
  const auto artBefore = ReadBytes(ArtPath(u"ArtworkDB"));
  ASSERT_EQ(WithPlatform(faults, [&] { return KvDeleteTrack(Q(root), 3, nullptr); }), QO_RESULT_OK);
  EXPECT_EQ(ReadBytes(ArtPath(u"ArtworkDB")), artBefore);
}

// libgpod reads the ArtworkDB written here and finds the track's thumbnails in the colour given.
TEST_F(TrackArtwork, LibgpodFindsTheThumbnails) {
  if (kGpodArtwork == nullptr) GTEST_SKIP() << "libgpod not found at build time";
  Model(kVideo);
  ASSERT_EQ(Set(2, &red), QO_RESULT_OK);
  ASSERT_EQ(Set(3, &blue), QO_RESULT_OK);
  std::vector<std::string> lines;
  ASSERT_TRUE(GpodRead({"F1028_1.ithmb", "F1029_1.ithmb"}, lines));
  ASSERT_EQ(lines.size(), 3u);
  const auto links = Links();
  const auto expect = [&](std::size_t i, const std::string& colour) {
    std::ostringstream line;
    line << kFirstDbid + i << " 1 " << *links[i].imageId << " 2 100x100:" << colour
         << " 200x200:" << colour;
    EXPECT_EQ(lines[i], line.str());
  };
  EXPECT_EQ(lines[0].substr(lines[0].size() - 2), " 0") << "no thumbnails for the first track";
  expect(1, "248,0,0");
  expect(2, "0,0,248");
}

// The real device of realworld/artwork (a 5th generation, formats 1028 and 1029): its
// F1029_1.ithmb is not there, so every reference into it lies outside its file and a picture is
// refused (11) with nothing changed. With that file back at its size, a picture goes into both
// formats after the slots already there, and libgpod finds it.
TEST_F(TrackArtwork, TheRealDeviceTakesAPictureOnceItsFilesAreWhole) {
  const std::string database = RealWorldPath("databases/raleigh-2023-08-29_iTunesDB-2");
  const std::string art = RealWorldPath("artwork/raleigh-2023-08-29_ArtworkDB");
  const std::string slots = RealWorldPath("artwork/raleigh-F1028_1.ithmb");
  if (database.empty()) GTEST_SKIP() << "no realworld folder";
  MakeDevice(FileBytes(database));
  MakeFolder(root + u"iPod_Control\\Artwork");
  ASSERT_TRUE(WriteBytes(ArtPath(u"ArtworkDB"), FileBytes(art)));
  ASSERT_TRUE(WriteBytes(ArtPath(u"F1028_1.ithmb"), FileBytes(slots)));
  const auto model = itdb::model::ParseDatabase(Database());
  ASSERT_TRUE(model);
  const auto& tracks = itdb::model::TrackList(*model)->children;
  // The last track with art of its own, which the new picture replaces.
  std::size_t last = tracks.size() - 1;
  while (last > 0 && !artwork::LinkOf(tracks[last]).hasArt) --last;
  const auto id = static_cast<std::int32_t>(*tracks[last].U32(16));
  const auto oldImage = artwork::LinkOf(tracks[last]).imageId;
  ASSERT_TRUE(oldImage);

  const Tree before = Snapshot(root);
  EXPECT_EQ(Set(id, &red), QO_RESULT_DAMAGED);
  EXPECT_EQ(Snapshot(root), before);

  constexpr std::uint64_t kSlots1029 = 120ull * 200 * 200 * 2;
  ASSERT_TRUE(MakeSparseFile(ArtPath(u"F1029_1.ithmb"), kSlots1029));
  ASSERT_EQ(Set(id, &red), QO_RESULT_OK);
  const auto image = ImageOf(last);
  ASSERT_TRUE(image);
  EXPECT_NE(image->id, *oldImage);
  ASSERT_EQ(image->thumbnails.size(), 2u);
  EXPECT_EQ(image->thumbnails[0].formatId, 1028u);
  EXPECT_EQ(image->thumbnails[0].offset, FileBytes(slots).size()) << "after the slots there";
  EXPECT_EQ(image->thumbnails[1].formatId, 1029u);
  EXPECT_EQ(image->thumbnails[1].offset, kSlots1029);
  const auto images = artwork::Images(*Art());
  EXPECT_EQ(images.size(), 120u) << "the replaced image went";
  EXPECT_EQ(artwork::CheckDamage(*Art(), Sizes()), artwork::Damage::None);
  // Every other image and every other track's link as they were.
  const auto links = Links();
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    if (i != last) {
      EXPECT_EQ(links[i].imageId, artwork::LinkOf(tracks[i]).imageId) << i;
    }
  }

  if (kGpodArtwork == nullptr) return;
  Model(kVideo);  // libgpod sizes the thumbnails by the model
  std::vector<std::string> lines;
  ASSERT_TRUE(GpodRead({"F1028_1.ithmb", "F1029_1.ithmb"}, lines));
  ASSERT_EQ(lines.size(), tracks.size());
  std::ostringstream expected;
  expected << *tracks[last].U64(0x70) << " 1 " << image->id << " 2 100x100:248,0,0"
           << " 200x200:248,0,0";
  EXPECT_EQ(lines[last], expected.str());
}

}  // namespace
}  // namespace halyard::test
