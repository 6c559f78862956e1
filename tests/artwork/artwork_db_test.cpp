// The cover-art database codec: real files of the device's own software and of other writers read
// losslessly, links checked against the iTunesDB they came with, damage refused, and the changes a
// writer makes (adding an image, relinking, slot placement) kept consistent.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "artwork/artwork_db.h"
#include "artwork/artwork_layout.h"
#include "artwork/artwork_model.h"
#include "artwork/track_artwork.h"
#include "itdb/database_model.h"
#include "itdb/layout.h"
#include "support/test_data.h"

namespace halyard::artwork {
namespace {

using Bytes = std::vector<std::byte>;

constexpr char kRaleighDb[] = "artwork/raleigh-2023-08-29_ArtworkDB";
constexpr char kRaleighTracks[] = "databases/raleigh-2023-08-29_iTunesDB-2";
constexpr char kRaleighF1028[] = "artwork/raleigh-F1028_1.ithmb";
constexpr std::uint64_t kF1029Size = 120ull * 80000;  // absent from the sample: what it holds

std::optional<Bytes> Real(const char* relative) {
  const std::string path = test::RealWorldPath(relative);
  if (path.empty()) return std::nullopt;
  auto bytes = test::FileBytes(path);
  if (bytes.empty()) return std::nullopt;
  return bytes;
}

std::uint32_t U32(const Bytes& bytes, std::size_t at) {
  std::uint32_t value = 0;
  std::memcpy(&value, bytes.data() + at, 4);
  return value;
}
void PutU32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  std::memcpy(bytes.data() + at, &value, 4);
}
std::size_t Find(const Bytes& bytes, const char (&tag)[5], std::size_t from = 0) {
  for (std::size_t i = from; i + 4 <= bytes.size(); ++i) {
    if (std::memcmp(bytes.data() + i, tag, 4) == 0) return i;
  }
  return bytes.size();
}

// File sizes of a device's Artwork folder.
FileSizeOf Sizes(std::map<std::string, std::uint64_t> sizes) {
  return [sizes = std::move(sizes)](const SlotFile& file) -> std::optional<std::uint64_t> {
    const auto found = sizes.find(file.FileName());
    if (found == sizes.end()) return std::nullopt;
    return found->second;
  };
}

FileSizeOf RaleighSizes(bool withF1029) {
  std::map<std::string, std::uint64_t> sizes{{"F1028_1.ithmb", 2400000}};
  if (withF1029) sizes["F1029_1.ithmb"] = kF1029Size;
  return Sizes(sizes);
}

TEST(ArtworkDbRealFiles, EveryWriterRoundTripsByteForByte) {
  const auto files = test::RealWorldFiles("artwork");
  if (files.empty()) GTEST_SKIP() << "no real-world artwork beside the checkout";
  std::size_t databases = 0;
  for (const auto& file : files) {
    if (file.find("ithmb") != std::string::npos || file.find("iTunesDB") != std::string::npos) {
      continue;
    }
    SCOPED_TRACE(file);
    ++databases;
    const Bytes original = test::FileBytes(file);
    const auto db = ParseArtworkDb(original);
    ASSERT_TRUE(db);
    const auto written = Serialize(*db);
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, original);
  }
  EXPECT_EQ(databases, 6u);
}

TEST(ArtworkDbRealFiles, UnknownRecordsAndTrailingBytesAreKept) {
  const auto bytes = Real("artwork/iopenpod-original-with-unknown-data_ArtworkDB");
  if (!bytes) GTEST_SKIP() << "no real-world artwork beside the checkout";
  auto db = ParseArtworkDb(*bytes);
  ASSERT_TRUE(db);
  const std::string trailer(reinterpret_cast<const char*>(db->trailer.data()), db->trailer.size());
  EXPECT_EQ(trailer, "ROOT-SUFFIX");
  // An image added beside the unknown child keeps it and the trailer, and counts both.
  const auto id = AddImage(*db, 7, 1, {});
  ASSERT_TRUE(id);
  EXPECT_EQ(*id, 100u);
  const auto written = Serialize(*db);
  ASSERT_TRUE(written);
  EXPECT_NE(Find(*written, "mhzz"), written->size());
  EXPECT_EQ(U32(*written, Find(*written, "mhli") + 8), 2u);
  const auto reread = ParseArtworkDb(*written);
  ASSERT_TRUE(reread);
  EXPECT_EQ(reread->trailer, db->trailer);
  ASSERT_EQ(Images(*reread).size(), 1u);
  EXPECT_EQ(Images(*reread)[0].songId, 7u);
}

TEST(ArtworkDbRealFiles, DeviceImagesAndTracksLinkBothWays) {
  const auto art = Real(kRaleighDb);
  const auto tracks = Real(kRaleighTracks);
  if (!art || !tracks) GTEST_SKIP() << "no real-world artwork beside the checkout";
  const auto db = ParseArtworkDb(*art);
  const auto database = itdb::model::ParseDatabase(*tracks);
  ASSERT_TRUE(db && database);

  const auto images = Images(*db);
  ASSERT_EQ(images.size(), 120u);
  std::map<std::uint32_t, const Image*> byId;
  for (const Image& image : images) byId[image.id] = &image;
  EXPECT_EQ(byId.begin()->first, 100u);
  EXPECT_EQ(byId.rbegin()->first, 219u);
  EXPECT_EQ(db->root.U32(mhfd::kNextId), 220u);

  std::map<std::uint64_t, TrackLink> byDbid;
  std::size_t withArt = 0;
  for (const TrackLink& link : LinksOf(*database)) {
    byDbid[link.dbid] = link;
    if (!link.hasArt) {
      EXPECT_FALSE(link.imageId);
      continue;
    }
    ++withArt;
    ASSERT_TRUE(link.imageId);
    const auto image = byId.find(*link.imageId);
    ASSERT_NE(image, byId.end()) << "a track names image " << *link.imageId;
    EXPECT_EQ(image->second->songId, link.dbid);
  }
  EXPECT_EQ(withArt, 120u);
  for (const Image& image : images) {
    const auto track = byDbid.find(image.songId);
    ASSERT_NE(track, byDbid.end()) << "image " << image.id << " names no track";
    EXPECT_EQ(track->second.imageId, image.id);
    ASSERT_EQ(image.thumbnails.size(), 2u);
    const ThumbnailRef& small = image.thumbnails[0];
    const ThumbnailRef& large = image.thumbnails[1];
    EXPECT_EQ(small.formatId, 1028u);
    EXPECT_EQ(small.size, 20000u);
    EXPECT_EQ(large.formatId, 1029u);
    EXPECT_EQ(large.size, 80000u);
    // Width and height count the picture and its left and top padding: a picture that is not
    // square is centred with the padding split on both sides.
    for (const auto& [thumbnail, side] : {std::pair{small, 100}, std::pair{large, 200}}) {
      EXPECT_LE(thumbnail.width, side);
      EXPECT_LE(thumbnail.height, side);
      EXPECT_LE(thumbnail.verticalPadding, side - thumbnail.height + 1);
      EXPECT_LE(thumbnail.horizontalPadding, side - thumbnail.width + 1);
      EXPECT_TRUE(thumbnail.width == side || thumbnail.height == side);
    }
    EXPECT_EQ(small.file, (SlotFile{1028, 1}));
    EXPECT_EQ(large.file, (SlotFile{1029, 1}));
  }
  // Relinking against the tracks it came with changes nothing.
  auto same = *db;
  EXPECT_TRUE(RelinkImages(same, LinksOf(*database)).empty());
  EXPECT_EQ(Serialize(same), Serialize(*db));
}

TEST(ArtworkDbRealFiles, SlotsAreCheckedAgainstTheirFiles) {
  const auto art = Real(kRaleighDb);
  const auto f1028 = Real(kRaleighF1028);
  if (!art || !f1028) GTEST_SKIP() << "no real-world artwork beside the checkout";
  const auto db = ParseArtworkDb(*art);
  ASSERT_TRUE(db);
  // The sample's F1028_1.ithmb holds each image's slot exactly, none of them blank.
  std::set<std::uint32_t> offsets;
  for (const Image& image : Images(*db)) {
    const ThumbnailRef& small = image.thumbnails[0];
    ASSERT_LE(std::uint64_t{small.offset} + small.size, f1028->size());
    EXPECT_TRUE(offsets.insert(small.offset).second);
    bool blank = true;
    for (std::uint32_t i = 0; i < small.size && blank; ++i) {
      blank = (*f1028)[small.offset + i] == std::byte{0};
    }
    EXPECT_FALSE(blank) << "image " << image.id;
  }
  EXPECT_EQ(offsets.size() * 20000, f1028->size());

  const struct {
    const char* what;
    FileSizeOf sizes;
    Damage damage;
    std::size_t outside;
  } kCases[] = {
      {"every file whole", RaleighSizes(true), Damage::None, 0},
      {"F1029_1 absent, as in the sample", RaleighSizes(false), Damage::SlotOutside, 120},
      {"F1029_1 one byte short",
       Sizes({{"F1028_1.ithmb", 2400000}, {"F1029_1.ithmb", kF1029Size - 1}}), Damage::SlotOutside,
       1},
      {"F1028_1 cut to 5 slots", Sizes({{"F1028_1.ithmb", 100000}, {"F1029_1.ithmb", kF1029Size}}),
       Damage::SlotOutside, 115},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CheckDamage(*db, c.sizes), c.damage);
    EXPECT_EQ(ImagesOutsideFiles(*db, c.sizes).size(), c.outside);
  }
}

TEST(ArtworkDbDamage, DamagedFilesAreRefused) {
  const auto art = Real("artwork/orgz-orgz-emitted-artworkdb.bin");
  if (!art) GTEST_SKIP() << "no real-world artwork beside the checkout";
  ASSERT_TRUE(ParseArtworkDb(*art));
  const std::size_t mhli = Find(*art, "mhli");
  const std::size_t mhii = Find(*art, "mhii");
  const std::size_t mhni = Find(*art, "mhni");
  const struct {
    const char* what;
    std::size_t at;
    std::uint32_t value;
  } kCases[] = {
      {"one image more than the list holds", mhli + 8, 2},
      {"a data set more than the file holds", 0x14, 4},
      {"file length past the end", 8, static_cast<std::uint32_t>(art->size() + 1)},
      {"image longer than its list", mhii + 8, 0x10000},
      {"image header longer than the image", mhii + 4, 0x1000},
      {"thumbnail with a child more than it holds", mhni + 0x0C, 2},
      {"image header too short for its id", mhii + 4, 0x10},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    Bytes damaged = *art;
    PutU32(damaged, c.at, c.value);
    EXPECT_FALSE(ParseArtworkDb(damaged));
  }
  // A data set whose body is not a list the library reads is kept as it is, but it is no image
  // list to write to.
  Bytes foreign = *art;
  PutU32(foreign, mhli, 0x7A7A686D);
  auto kept = ParseArtworkDb(foreign);
  ASSERT_TRUE(kept);
  EXPECT_EQ(Serialize(*kept), foreign);
  EXPECT_EQ(CheckDamage(*kept, Sizes({})), Damage::NoImageList);
  EXPECT_FALSE(AddImage(*kept, 1, 1, {}));

  Bytes cut(art->begin(), art->end() - 1);
  EXPECT_FALSE(ParseArtworkDb(cut));
  EXPECT_FALSE(ParseArtworkDb({}));
}

TEST(ArtworkDbDamage, DuplicateIdsAndForeignNamesAreDamage) {
  ArtworkDb db = NewArtworkDb({{1028, 20000}});
  const NewThumbnailRef thumbnail{1028, {{1028, 1}, 0}, 20000, 100, 100, 0, 0};
  const auto first = AddImage(db, 1, 1, {thumbnail});
  ASSERT_TRUE(first);
  const auto everything = Sizes({{"F1028_1.ithmb", 20000}});
  EXPECT_EQ(CheckDamage(db, everything), Damage::None);

  ArtworkDb twice = db;
  ASSERT_TRUE(AddImage(twice, 2, 1, {thumbnail}));
  // Give the second image the first one's id.
  auto& list = twice.root.children[0].children[0];
  list.children[1].SetU32(mhii::kId, *first);
  EXPECT_EQ(CheckDamage(twice, everything), Damage::DuplicateId);

  const struct {
    const char16_t* name;
    bool accepted;
  } kNames[] = {
      {u":F1028_1.ithmb", true},  {u":f1028_12.ITHMB", true},        {u"F1028_1.ithmb", false},
      {u":F1028_0.ithmb", false}, {u":..:F1028_1.ithmb", false},     {u":F1028_1.ithmb.x", false},
      {u":F1028.ithmb", false},   {u":F99999999999_1.ithmb", false}, {u":Fa_1.ithmb", false}};
  for (const auto& c : kNames) {
    SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
    EXPECT_EQ(ParseSlotName(c.name).has_value(), c.accepted);
  }
}

TEST(ArtworkDbChanges, AnAddedImageReadsBackAndLeavesTheRestAsItWas) {
  const auto art = Real(kRaleighDb);
  if (!art) GTEST_SKIP() << "no real-world artwork beside the checkout";
  auto db = ParseArtworkDb(*art);
  ASSERT_TRUE(db);
  const auto sizes = RaleighSizes(true);
  std::vector<NewThumbnailRef> thumbnails;
  for (const Format& format : Formats(*db)) {
    const auto place = PlanSlot(*db, format.formatId, format.imageSize, sizes);
    ASSERT_TRUE(place);
    const auto side = static_cast<std::uint16_t>(format.formatId == 1028 ? 100 : 200);
    thumbnails.push_back({format.formatId, *place, format.imageSize, side, side, 0, 0});
  }
  ASSERT_EQ(thumbnails.size(), 2u);
  EXPECT_EQ(thumbnails[0].place.offset, 2400000u);
  EXPECT_EQ(thumbnails[1].place.offset, kF1029Size);

  const auto id = AddImage(*db, 0x1122334455667788ull, 4242, thumbnails);
  ASSERT_TRUE(id);
  EXPECT_EQ(*id, 220u);
  const auto written = Serialize(*db);
  ASSERT_TRUE(written);
  EXPECT_EQ(U32(*written, 8), written->size());
  // The new image ends the image list: it stands where the second data set stood.
  const std::size_t mhii = 0x84 + U32(*art, 0x84 + 8);
  EXPECT_EQ(U32(*written, mhii), tag::kMhii);
  EXPECT_EQ(U32(*written, mhii + 4), mhii::kHeaderSize);
  // Without it, the file is the original's but for the id the next image gets.
  auto without = *db;
  ASSERT_TRUE(RemoveImage(without, *id));
  Bytes expected = *art;
  PutU32(expected, mhfd::kNextId, 221);
  EXPECT_EQ(Serialize(without), expected);

  const auto reread = ParseArtworkDb(*written);
  ASSERT_TRUE(reread);
  EXPECT_EQ(reread->root.U32(mhfd::kNextId), 221u);
  const auto images = Images(*reread);
  ASSERT_EQ(images.size(), 121u);
  const Image& added = images.back();
  EXPECT_EQ(added.id, 220u);
  EXPECT_EQ(added.songId, 0x1122334455667788ull);
  EXPECT_EQ(added.sourceSize, 4242u);
  ASSERT_EQ(added.thumbnails.size(), 2u);
  EXPECT_EQ(added.thumbnails[1].file, (SlotFile{1029, 1}));
  EXPECT_EQ(added.thumbnails[1].offset, kF1029Size);
  EXPECT_EQ(added.thumbnails[1].width, 200u);
  // Slots now reach past the files until the pixels are appended.
  EXPECT_EQ(CheckDamage(*reread, sizes), Damage::SlotOutside);
  EXPECT_EQ(CheckDamage(*reread,
                        Sizes({{"F1028_1.ithmb", 2420000}, {"F1029_1.ithmb", kF1029Size + 80000}})),
            Damage::None);
}

TEST(ArtworkDbChanges, RelinkingFollowsTheTracks) {
  ArtworkDb db = NewArtworkDb({{1028, 20000}});
  const NewThumbnailRef thumbnail{1028, {{1028, 1}, 0}, 20000, 100, 100, 0, 0};
  const auto shared = AddImage(db, 10, 1, {thumbnail});
  const auto alone = AddImage(db, 30, 1, {thumbnail});
  const auto bySong = AddImage(db, 40, 1, {thumbnail});
  ASSERT_TRUE(shared && alone && bySong);

  const auto songOf = [&](std::uint32_t id) -> std::optional<std::uint64_t> {
    for (const Image& image : Images(db)) {
      if (image.id == id) return image.songId;
    }
    return std::nullopt;
  };
  // Tracks 10 and 20 share an image, 30 has its own, 40 links by its dbid alone.
  std::vector<TrackLink> tracks{{10, true, *shared},
                                {20, true, *shared},
                                {30, true, *alone},
                                {40, true, std::nullopt},
                                {50, false, std::nullopt}};
  EXPECT_TRUE(RelinkImages(db, tracks).empty());
  EXPECT_EQ(songOf(*shared), 10u);

  // The first sharer deleted: the image passes to the next one.
  tracks.erase(tracks.begin());
  EXPECT_TRUE(RelinkImages(db, tracks).empty());
  EXPECT_EQ(songOf(*shared), 20u);

  // Art removed from 30 and from 40: their images go, the shared one stays.
  tracks[1].hasArt = false;
  tracks[2].hasArt = false;
  EXPECT_EQ(RelinkImages(db, tracks), (std::vector<std::uint32_t>{*alone, *bySong}));
  ASSERT_EQ(Images(db).size(), 1u);
  EXPECT_EQ(Images(db)[0].id, *shared);

  // Ids are never handed out again once used.
  const auto next = AddImage(db, 60, 1, {thumbnail});
  ASSERT_TRUE(next);
  EXPECT_EQ(*next, *bySong + 1);
}

TEST(ArtworkDbChanges, TrackRecordsCarryTheLink) {
  itdb::model::Record track =
      itdb::model::MakeRecord(itdb::model::Kind::Track, itdb::mhit::kTag, 0x248);
  track.SetU64(itdb::mhit::kDbId, 77);
  ASSERT_TRUE(LinkTrack(track, 123, 5000));
  EXPECT_EQ(track.U16(itdb::mhit::kArtworkCount), 1u);
  EXPECT_EQ(track.U32(itdb::mhit::kArtworkSize), 5000u);
  const TrackLink linked = LinkOf(track);
  EXPECT_TRUE(linked.hasArt);
  EXPECT_EQ(linked.dbid, 77u);
  EXPECT_EQ(linked.imageId, 123u);
  ASSERT_TRUE(UnlinkTrack(track));
  EXPECT_FALSE(LinkOf(track).hasArt);
  EXPECT_FALSE(LinkOf(track).imageId);
  EXPECT_EQ(track.U8(itdb::mhit::kHasArtwork), itdb::mhit::kValueNoArtwork);

  // A header that ends before the image id links by dbid; one without the art flag not at all.
  itdb::model::Record older =
      itdb::model::MakeRecord(itdb::model::Kind::Track, itdb::mhit::kTag, 0xF4);
  ASSERT_TRUE(LinkTrack(older, 123, 5000));
  EXPECT_TRUE(LinkOf(older).hasArt);
  EXPECT_FALSE(LinkOf(older).imageId);
  itdb::model::Record oldest =
      itdb::model::MakeRecord(itdb::model::Kind::Track, itdb::mhit::kTag, 0x9C);
  const Bytes before = oldest.header;
  EXPECT_FALSE(LinkTrack(oldest, 123, 5000));
  EXPECT_EQ(oldest.header, before);
}

TEST(ArtworkDbChanges, SlotsGoAfterEveryByteAlreadyWritten) {
  ArtworkDb db = NewArtworkDb({{1028, 20000}});
  ASSERT_TRUE(AddImage(db, 1, 1, {{1028, {{1028, 3}, 0}, 20000, 100, 100, 0, 0}}));
  constexpr std::uint64_t kCap = kSlotFileCap;
  const struct {
    const char* what;
    std::map<std::string, std::uint64_t> files;
    SlotFile file;
    std::uint32_t offset;
  } kCases[] = {
      {"named file absent", {}, {1028, 3}, 0},
      {"named file with slots", {{"F1028_3.ithmb", 60000}}, {1028, 3}, 60000},
      {"a later file nobody names yet",
       {{"F1028_3.ithmb", 60000}, {"F1028_4.ithmb", 20000}},
       {1028, 4},
       20000},
      {"named file full", {{"F1028_3.ithmb", kCap - 100}}, {1028, 4}, 0},
      {"named file exactly fills the cap",
       {{"F1028_3.ithmb", kCap - 20000}},
       {1028, 3},
       static_cast<std::uint32_t>(kCap - 20000)},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const auto place = PlanSlot(db, 1028, 20000, Sizes(c.files));
    ASSERT_TRUE(place);
    EXPECT_EQ(place->file, c.file);
    EXPECT_EQ(place->offset, c.offset);
  }
  // Another format starts at its own first file.
  const auto other = PlanSlot(db, 1029, 80000, Sizes({{"F1028_3.ithmb", 60000}}));
  ASSERT_TRUE(other);
  EXPECT_EQ(other->file, (SlotFile{1029, 1}));
  EXPECT_EQ(other->offset, 0u);
}

TEST(ArtworkDbChanges, ANewDatabaseIsTheDeviceSoftwaresSkeleton) {
  const ArtworkDb db = NewArtworkDb({{1028, 20000}, {1029, 80000}, {1028, 20000}});
  const auto written = Serialize(db);
  ASSERT_TRUE(written);
  EXPECT_EQ(U32(*written, 4), mhfd::kHeaderSize);
  EXPECT_EQ(U32(*written, mhfd::kChildCount), 3u);
  EXPECT_EQ(U32(*written, mhfd::kVersion), 2u);
  const auto reread = ParseArtworkDb(*written);
  ASSERT_TRUE(reread);
  const auto formats = Formats(*reread);
  ASSERT_EQ(formats.size(), 2u);
  EXPECT_EQ(formats[1].formatId, 1029u);
  EXPECT_EQ(formats[1].imageSize, 80000u);
  EXPECT_EQ(CheckDamage(*reread, Sizes({})), Damage::None);
  EXPECT_EQ(written->size(), 0x84u + 3 * (0x60u + 0x5Cu) + 2 * 0x7Cu);
}

}  // namespace
}  // namespace halyard::artwork
