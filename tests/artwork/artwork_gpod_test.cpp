// libgpod as the peer for cover art: the ArtworkDB it writes reads losslessly here, and the
// thumbnails this codec enters (added, shared, unlinked) are the ones libgpod then finds.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "artwork/artwork_db.h"
#include "artwork/artwork_model.h"
#include "artwork/track_artwork.h"
#include "itdb/database_model.h"
#include "support/test_data.h"
#include "support/unix_shell.h"

namespace halyard::artwork {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::byte>;

#ifdef HALYARD_GPOD_ARTWORK
constexpr const char* kTool = HALYARD_GPOD_ARTWORK;
#else
// Null marks a build without the tool. SetUp skips on it before Quote(kTool) can build a
// std::string from a null pointer.
constexpr const char* kTool = nullptr;
#endif

// Single quotes keep spaces and shell metacharacters in a path literal. The text itself must hold
// no single quote, which would end the quoting early.
std::string Quote(const std::string& text) {
  return "'" + text + "'";
}

// One track as libgpod reads it.
struct GpodArt {
  // The fields stand in the order the tool prints them, which is the order Read extracts them.
  std::uint64_t dbid = 0;
  unsigned hasArtwork = 0;
  std::uint32_t mhiiLink = 0;
  std::vector<std::string> thumbnails;  // "WxH:R,G,B" of the centre pixel
};

// Truncating matters when a database shrinks, as after an unlink: no tail of the longer file is
// left behind.
void WriteBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// Opened for appending, so the bytes land at the file's current end. That end has to equal the
// offset PlanSlot gave, or the database would point at other pixels.
void AppendBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::app);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// A slot of one colour in RGB565, little-endian.
Bytes SolidSlot(std::uint32_t pixels, std::uint16_t rgb565) {
  // Two bytes a pixel, low byte first: 0x001F is stored as 1F 00.
  Bytes slot(2 * pixels);
  for (std::uint32_t i = 0; i < pixels; ++i) {
    slot[2 * i] = static_cast<std::byte>(rgb565 & 0xFF);
    slot[2 * i + 1] = static_cast<std::byte>(rgb565 >> 8);
  }
  return slot;
}

class ArtworkGpodTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (kTool == nullptr) GTEST_SKIP() << "libgpod not found at build time";
    // The scratch path has two spellings: shell goes into the tool's command lines, open is what
    // this process opens files with.
    device_ = test::NewScratchPath("artwork-gpod");
    // A video iPod (formats 1028 and 1029), two tracks, the first with a red cover.
    ASSERT_TRUE(test::RunShell(Quote(kTool) + " write " + Quote(device_.shell) + " xA002 255 0 0 2")
                    .succeeded);
  }
  void TearDown() override {
    // GoogleTest calls TearDown even when SetUp skipped, and then device_ was never assigned, so
    // the path is checked before anything is deleted.
    if (!device_.open.empty()) fs::remove_all(device_.open);
  }

  std::string Path(const std::string& relative) const {
    return device_.open + "/iPod_Control/" + relative;
  }
  std::string ArtPath(const SlotFile& file) const { return Path("Artwork/" + file.FileName()); }

  // The callback asks the file system on each call, so slots appended a moment ago count at once.
  // A missing file gives nullopt instead of an exception. It captures this and must not outlive
  // the fixture.
  FileSizeOf Sizes() const {
    return [this](const SlotFile& file) -> std::optional<std::uint64_t> {
      std::error_code error;
      const auto size = fs::file_size(ArtPath(file), error);
      if (error) return std::nullopt;
      return size;
    };
  }

  // Runs the tool on the files as they are on disk, so changes to the in-memory databases show
  // only after they are saved. Each output line is one track: dbid, artwork flag, image link,
  // thumbnail count, then that many thumbnails, such as "200x160:248,0,0".
  std::vector<GpodArt> Read() const {
    const auto run = test::RunShell(Quote(kTool) + " read " + Quote(device_.shell));
    EXPECT_TRUE(run.succeeded);
    std::vector<GpodArt> tracks;
    std::istringstream lines(run.output);
    std::string line;
    while (std::getline(lines, line)) {
      std::istringstream fields(line);
      GpodArt track;
      std::size_t count = 0;
      fields >> track.dbid >> track.hasArtwork >> track.mhiiLink >> count;
      std::string thumbnail;
      while (fields >> thumbnail) track.thumbnails.push_back(thumbnail);
      // The stated count against the fields found catches a line that was cut short or misparsed.
      EXPECT_EQ(track.thumbnails.size(), count);
      tracks.push_back(track);
    }
    return tracks;
  }

  test::ScratchPath device_;
};

TEST_F(ArtworkGpodTest, LibgpodsDatabaseReadsLosslesslyAndLinksBothWays) {
  const Bytes art = test::FileBytes(Path("Artwork/ArtworkDB"));
  const auto db = ParseArtworkDb(art);
  ASSERT_TRUE(db);
  // Byte equality, not just equal fields: anything the parser dropped or the serializer reordered
  // would show here.
  EXPECT_EQ(Serialize(*db), art);
  EXPECT_EQ(CheckDamage(*db, Sizes()), Damage::None);

  const auto database = itdb::model::ParseDatabase(test::FileBytes(Path("iTunes/iTunesDB")));
  ASSERT_TRUE(database);
  const auto links = LinksOf(*database);
  ASSERT_EQ(links.size(), 2u);
  const auto images = Images(*db);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_TRUE(links[0].hasArt);
  EXPECT_EQ(links[0].imageId, images[0].id);
  // The link runs both ways: the track names the image's id, and the image names the track's dbid.
  EXPECT_EQ(images[0].songId, links[0].dbid);
  EXPECT_FALSE(links[1].hasArt);
  std::vector<std::uint32_t> formats;
  for (const Format& format : Formats(*db)) formats.push_back(format.formatId);
  // Sorted so that the comparison doesn't depend on the order in which the database lists its
  // formats.
  std::sort(formats.begin(), formats.end());
  EXPECT_EQ(formats, (std::vector<std::uint32_t>{1028, 1029}));
}

TEST_F(ArtworkGpodTest, LibgpodFindsTheThumbnailsEnteredHere) {
  auto db = ParseArtworkDb(test::FileBytes(Path("Artwork/ArtworkDB")));
  auto database = itdb::model::ParseDatabase(test::FileBytes(Path("iTunes/iTunesDB")));
  ASSERT_TRUE(db && database);
  // Copied now, because the first image is removed further down and its id is still needed to name
  // what went.
  const std::uint32_t firstImage = Images(*db)[0].id;

  // A blue cover for the second track: each format's slot appended to its file first.
  std::vector<NewThumbnailRef> thumbnails;
  for (const auto& [formatId, side] : {std::pair{1028u, 100}, std::pair{1029u, 200}}) {
    // Two bytes a pixel: 2 * 100 * 100 = 20000 for format 1028 and 2 * 200 * 200 = 80000 for 1029.
    const std::uint32_t size = 2u * side * side;
    const auto place = PlanSlot(*db, formatId, size, Sizes());
    ASSERT_TRUE(place);
    // The red cover's slot fills bytes 0 to size - 1 of each file, so the next free slot starts at
    // exactly size.
    EXPECT_EQ(place->offset, size) << "after libgpod's own slot";
    AppendBytes(ArtPath(place->file), SolidSlot(size / 2, 0x001F));
    const auto edge = static_cast<std::uint16_t>(side);
    thumbnails.push_back({formatId, *place, size, edge, edge, 0, 0});
  }
  // A reference into the parsed database: linking through it edits the tree that save()
  // serializes.
  auto& tracks = itdb::model::TrackList(*database)->children;
  const auto dbid = tracks[1].U64(0x70).value();
  const auto added = AddImage(*db, dbid, 1234, thumbnails);
  ASSERT_TRUE(added);
  // The link takes the id AddImage returned, so the image has to be entered first.
  ASSERT_TRUE(LinkTrack(tracks[1], *added, 1234));
  ASSERT_EQ(CheckDamage(*db, Sizes()), Damage::None);
  // Both files are written together, since the track's link in one must name an image in the
  // other.
  const auto save = [&] {
    WriteBytes(Path("Artwork/ArtworkDB"), *Serialize(*db));
    WriteBytes(Path("iTunes/iTunesDB"), *itdb::model::Serialize(*database));
  };
  save();

  auto seen = Read();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].mhiiLink, firstImage);
  // Red 255 comes back as 248 because RGB565 keeps five bits: 255 >> 3 = 31, and 31 << 3 = 248.
  // The blue 0x001F below is likewise 31, read as 248.
  EXPECT_EQ(seen[0].thumbnails, (std::vector<std::string>{"200x160:248,0,0", "100x80:248,0,0"}));
  EXPECT_EQ(seen[1].hasArtwork, 1u);
  EXPECT_EQ(seen[1].mhiiLink, *added);
  EXPECT_EQ(seen[1].thumbnails, (std::vector<std::string>{"100x100:0,0,248", "200x200:0,0,248"}));

  // The first track takes the second's cover too (one image for both), and its own goes.
  ASSERT_TRUE(LinkTrack(tracks[0], *added, 1234));
  // LinksOf is taken after LinkTrack, so it shows no track using the first image any more. The
  // result lists the ids of the images removed.
  EXPECT_EQ(RelinkImages(*db, LinksOf(*database)), (std::vector<std::uint32_t>{firstImage}));
  save();
  seen = Read();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].mhiiLink, *added);
  EXPECT_EQ(seen[0].thumbnails, seen[1].thumbnails);
  ASSERT_EQ(Images(*db).size(), 1u);
  // Its song id stays the second track's, which still links it.
  EXPECT_EQ(Images(*db)[0].songId, dbid);

  // Both unlinked: the image goes, libgpod finds no art.
  ASSERT_TRUE(UnlinkTrack(tracks[0]));
  // With the second track unlinked as well, the shared image has no user left; after the first
  // alone it would still have one.
  ASSERT_TRUE(UnlinkTrack(tracks[1]));
  EXPECT_EQ(RelinkImages(*db, LinksOf(*database)), (std::vector<std::uint32_t>{*added}));
  save();
  seen = Read();
  ASSERT_EQ(seen.size(), 2u);
  for (const GpodArt& track : seen) {
    EXPECT_TRUE(track.thumbnails.empty());
    // Only the value 1 means artwork here, so any other value passes.
    EXPECT_NE(track.hasArtwork, 1u);
  }
}

}  // namespace
}  // namespace halyard::artwork
