// Writes the seed corpora of the fuzz targets: the media files of tests/data cut down to what
// the parsers read (MP3: the tag and the first frames; MP4: every box, with the media data
// shortened), and device databases from the test database builder. The tag readers' seeds are
// the same media files behind the byte that picks the container, the MP4 ones with a tag list
// added to their moov. The picture readers' seeds are small pictures of each format, the JPEGs of
// tests/data/pictures, and an MP3 and an MP4 whose tags hold a picture.
//   make_seeds <tests/data folder> <fuzz/corpus folder>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "artwork/artwork_db.h"
#include "shuffle/itunes_sd.h"
#include "support/db_builder.h"
#include "support/device_record_files.h"
#include "support/picture_files.h"

namespace fs = std::filesystem;
using halyard::test::ByteVector;

namespace {

constexpr std::size_t kMp3Head = 4096;
constexpr std::size_t kMp3Tail = 128;  // where an ID3v1 tag sits
constexpr std::uint32_t kMediaDataKept = 32;

ByteVector ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> chars((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ByteVector bytes(chars.size());
  for (std::size_t i = 0; i < chars.size(); ++i) bytes[i] = static_cast<std::byte>(chars[i]);
  return bytes;
}

void WriteAll(const fs::path& path, const ByteVector& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

std::uint32_t BigEndian32(const ByteVector& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i)
    value = value << 8 | static_cast<std::uint32_t>(bytes[at + i]);
  return value;
}

ByteVector Mp3Seed(const ByteVector& file) {
  if (file.size() <= kMp3Head + kMp3Tail) return file;
  ByteVector seed(file.begin(), file.begin() + kMp3Head);
  seed.insert(seed.end(), file.end() - kMp3Tail, file.end());
  return seed;
}

// Top-level boxes as they are, except that mdat keeps only its first bytes.
ByteVector Mp4Seed(const ByteVector& file) {
  ByteVector seed;
  std::size_t at = 0;
  while (at + 8 <= file.size()) {
    const std::uint32_t size = BigEndian32(file, at);
    if (size < 8 || size > file.size() - at) break;
    const bool mediaData = std::string(reinterpret_cast<const char*>(&file[at + 4]), 4) == "mdat";
    const std::uint32_t kept = mediaData && size > 8 + kMediaDataKept ? 8 + kMediaDataKept : size;
    const std::size_t start = seed.size();
    seed.insert(seed.end(), file.begin() + static_cast<std::ptrdiff_t>(at),
                file.begin() + static_cast<std::ptrdiff_t>(at + kept));
    for (std::size_t i = 0; i < 4; ++i) {
      seed[start + i] = static_cast<std::byte>(kept >> (24 - 8 * i));
    }
    at += size;
  }
  return seed;
}

ByteVector Ascii(const std::string& text) {
  ByteVector bytes;
  for (const char c : text) bytes.push_back(static_cast<std::byte>(c));
  return bytes;
}

ByteVector Box(const std::string& type, const ByteVector& payload) {
  const auto size = static_cast<std::uint32_t>(payload.size() + 8);
  ByteVector box;
  for (int shift = 24; shift >= 0; shift -= 8) box.push_back(static_cast<std::byte>(size >> shift));
  const ByteVector name = Ascii(type);
  box.insert(box.end(), name.begin(), name.end());
  box.insert(box.end(), payload.begin(), payload.end());
  return box;
}

ByteVector Cat(std::initializer_list<ByteVector> parts) {
  ByteVector out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

ByteVector DataBox(std::uint8_t type, const ByteVector& value) {
  return Box("data", Cat({ByteVector{std::byte{0}, std::byte{0}, std::byte{0}, std::byte{type}},
                          ByteVector(4), value}));
}

// moov/udta/meta/ilst with a text, a number pair, a one-byte flag and the free-form iTunSMPB.
ByteVector TagList() {
  const ByteVector pair = {std::byte{0}, std::byte{0}, std::byte{0}, std::byte{3},
                           std::byte{0}, std::byte{9}, std::byte{0}, std::byte{0}};
  const ByteVector items = Cat({
      Box("\xA9nam", DataBox(1, Ascii("Title"))),
      Box("trkn", DataBox(0, pair)),
      Box("stik", DataBox(21, {std::byte{2}})),
      Box("----", Cat({Box("mean", Cat({ByteVector(4), Ascii("com.apple.iTunes")})),
                       Box("name", Cat({ByteVector(4), Ascii("iTunSMPB")})),
                       DataBox(1, Ascii(" 00000000 00000840 000001CA 0000000000020136"))})),
  });
  return Box("udta", Box("meta", Cat({ByteVector(4), Box("ilst", items)})));
}

// `seed` with the tag list appended to its top-level moov.
ByteVector WithTagList(ByteVector seed) {
  std::size_t at = 0;
  while (at + 8 <= seed.size()) {
    const std::uint32_t size = BigEndian32(seed, at);
    if (size < 8 || size > seed.size() - at) break;
    if (std::string(reinterpret_cast<const char*>(&seed[at + 4]), 4) == "moov") {
      const ByteVector list = TagList();
      seed.insert(seed.begin() + static_cast<std::ptrdiff_t>(at + size), list.begin(), list.end());
      const auto grown = static_cast<std::uint32_t>(size + list.size());
      for (std::size_t i = 0; i < 4; ++i) {
        seed[at + i] = static_cast<std::byte>(grown >> (24 - 8 * i));
      }
      break;
    }
    at += size;
  }
  return seed;
}

ByteVector Prefixed(char container, const ByteVector& seed) {
  return Cat({ByteVector{static_cast<std::byte>(container)}, seed});
}

// An ID3v2.3 tag holding `picture` as the front cover (APIC), before the first frames of `mp3`.
ByteVector WithCover(const ByteVector& picture, const ByteVector& mp3) {
  const ByteVector frame = Cat({ByteVector{std::byte{0}}, Ascii("image/png"),
                                ByteVector{std::byte{0}, std::byte{3}, std::byte{0}}, picture});
  const auto size = static_cast<std::uint32_t>(frame.size());
  ByteVector header = Ascii("APIC");
  for (int shift = 24; shift >= 0; shift -= 8)
    header.push_back(static_cast<std::byte>(size >> shift));
  header.insert(header.end(), 2, std::byte{0});
  const ByteVector body = Cat({header, frame});
  const auto length = static_cast<std::uint32_t>(body.size());
  ByteVector tag = Ascii("ID3");
  tag.insert(tag.end(), {std::byte{3}, std::byte{0}, std::byte{0}});
  for (int shift = 21; shift >= 0; shift -= 7)
    tag.push_back(static_cast<std::byte>(length >> shift & 0x7F));
  return Cat({tag, body,
              ByteVector(mp3.begin(), mp3.begin() + static_cast<std::ptrdiff_t>(
                                                        std::min<std::size_t>(mp3.size(), 1024)))});
}

// An MP4 of nothing but its tag list, whose covr item holds `picture` (type 14, PNG).
ByteVector CoverItemFile(const ByteVector& picture) {
  const ByteVector ftyp = Box("ftyp", Cat({Ascii("M4A "), ByteVector(4), Ascii("M4A mp42")}));
  const ByteVector ilst = Box("ilst", Box("covr", DataBox(14, picture)));
  return Cat({ftyp, Box("moov", Box("udta", Box("meta", Cat({ByteVector(4), ilst}))))});
}

std::vector<std::pair<std::string, ByteVector>> DatabaseSeeds() {
  using namespace halyard::test;
  std::vector<std::pair<std::string, ByteVector>> seeds;
  auto add = [&](const std::string& name, const DatabaseShape& shape) {
    seeds.emplace_back(name, BuildDatabase(shape).bytes);
  };
  DatabaseShape two;
  two.dataSetCount = 2;
  two.tracks = SimpleTracks(3);
  two.masterIndexes = {MasterIndex::Sort};
  two.playlists = {{u"Two", {1, 3}}};
  add("two-sets", two);

  DatabaseShape three;
  three.tracks = SimpleTracks(4, 20);
  three.masterIndexes = {MasterIndex::Sort, MasterIndex::Sort};
  three.playlists = {{u"A", {21, 23}}, {u"Empty", {}}};
  add("three-sets", three);

  DatabaseShape jump = three;
  jump.masterIndexes = {MasterIndex::Sort, MasterIndex::Jump};
  add("three-sets-jump-table", jump);

  DatabaseShape four;
  four.dataSetCount = 4;
  four.tracks = SimpleTracks(2, 7);
  four.tracks[1].headerLength = 436;
  four.tracks[1].fileType = kFileTypeM4a;
  four.tracks[1].otherStrings = {{4, u"Album"}, {6, u"MPEG-4 Audio"}};
  four.masterIndexes = {MasterIndex::Sort};
  four.playlists = {{u"Both", {8, 7}}};
  four.albumItems = 2;
  add("four-sets", four);

  DatabaseShape five = three;
  five.dataSetCount = 5;
  add("five-sets", five);

  DatabaseShape empty;
  empty.masterIndexes = {MasterIndex::Sort};
  add("no-tracks", empty);

  // The track to delete names the database itself through a ".." behind a backslash.
  DatabaseShape hostile;
  hostile.dataSetCount = 3;
  hostile.tracks = SimpleTracks(3);
  hostile.tracks[1].location = u":iPod_Control:Music:..\\iTunes\\iTunesDB";
  hostile.masterIndexes = {MasterIndex::Sort};
  add("hostile-location", hostile);
  return seeds;
}

ByteVector Text(std::string_view text) {
  ByteVector bytes(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) bytes[i] = static_cast<std::byte>(text[i]);
  return bytes;
}

// What devices say about themselves, in the forms their SysInfo and SysInfoExtended files take.
const std::pair<const char*, const char*> kSysInfoSeeds[] = {
    {"ipod-video",
     "BoardHwName: iPod M25\r\npszSerialNumber: 8K6470ABV9M\r\nModelNumStr: xA446\r\n"
     "FirewireGuid: 0x000A27001B2C3D4E\r\nbuildID: 0x06128000 (6.1.2)\r\n"
     "visibleBuildID: 0x01328000 (1.3)\r\n"},
    {"classic",
     "pszSerialNumber: 8J9501X2Y3Z\nModelNumStr: xC297\nFirewireGuid: 000A2700215E9F3C\n"
     "visibleBuildID: 0x02418000 (2.0.4)\n"},
};
const std::pair<const char*, const char*> kExtendedSeeds[] = {
    {"nano",
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST "
     "1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">\n"
     "<dict>\n<key>AudioCodecs</key><dict><key>SerialNumber</key><string>X</string></dict>\n"
     "<key>DBVersion</key><integer>3</integer>\n<key>FamilyID</key><integer>15</integer>\n"
     "<key>FireWireGUID</key><string>000A2700215E9F3C</string>\n"
     "<key>ModelNumStr</key><string>xB754</string>\n<!-- a comment -->\n"
     "<key>SerialNumber</key><string>5U8&amp;41XF1P2</string>\n"
     "<key>SupportsSparseArtwork</key><true/>\n</dict>\n</plist>\n"},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_seeds <tests/data folder> <fuzz/corpus folder>\n");
    return 2;
  }
  const fs::path data = argv[1];
  const fs::path corpus = argv[2];
  for (const auto& entry : fs::directory_iterator(data)) {
    const std::string extension = entry.path().extension().string();
    const std::string name = entry.path().filename().string();
    if (extension == ".mp3") {
      const ByteVector seed = Mp3Seed(ReadAll(entry.path()));
      WriteAll(corpus / "mp3_fuzzer" / name, seed);
      WriteAll(corpus / "tags_fuzzer" / name, Prefixed('3', seed));
    } else if (extension == ".mp4" || extension == ".m4a" || extension == ".m4v") {
      const ByteVector seed = Mp4Seed(ReadAll(entry.path()));
      WriteAll(corpus / "mp4_fuzzer" / name, seed);
      WriteAll(corpus / "tags_fuzzer" / name, Prefixed('4', WithTagList(seed)));
    }
  }
  {
    namespace test = halyard::test;
    const ByteVector png = test::EncodePng(test::PatternPicture(9, 7, 4));
    const std::pair<std::string, ByteVector> pictures[] = {
        {"rgba.png", png},
        {"grey.png", test::EncodePng(test::PatternPicture(5, 3, 1))},
        {"rgb.bmp", test::EncodeBmp(test::PatternPicture(7, 5, 3))},
        {"top-down.bmp", test::EncodeBmp(test::PatternPicture(4, 4, 4), true)},
    };
    for (const auto& [name, bytes] : pictures) {
      WriteAll(corpus / "pictures_fuzzer" / name, Prefixed('P', bytes));
    }
    for (const auto& entry : fs::directory_iterator(data / "pictures")) {
      if (entry.path().extension() != ".jpg") continue;
      WriteAll(corpus / "pictures_fuzzer" / entry.path().filename(),
               Prefixed('P', ReadAll(entry.path())));
    }
    WriteAll(corpus / "pictures_fuzzer" / "cover.mp3",
             Prefixed('3', WithCover(png, ReadAll(data / "cbr128-stereo-plain.mp3"))));
    WriteAll(corpus / "pictures_fuzzer" / "cover.m4a", Prefixed('4', CoverItemFile(png)));
  }
  for (const auto& [name, bytes] : DatabaseSeeds()) {
    for (const char* target : {"listing_fuzzer", "generation_fuzzer", "insertion_fuzzer",
                               "deletion_fuzzer", "extended_add_fuzzer", "extended_delete_fuzzer",
                               "model_fuzzer", "playlists_fuzzer", "update_track_fuzzer"}) {
      WriteAll(corpus / target / name, bytes);
    }
  }
  for (const std::uint32_t length : {0x0C, 0x10, 0x14, 0x1C}) {
    const halyard::test::PlayCountFields entry = {2, 0xCAFE0000u, 1500, 60, 0, 1, 0xCAFE0001u};
    WriteAll(corpus / "play_counts_fuzzer" / ("entries-" + std::to_string(length)),
             halyard::test::PlayCountsFile(length, {entry, {}, entry}));
  }
  WriteAll(corpus / "on_the_go_fuzzer" / "three", halyard::test::OnTheGoFile({2, 0, 7}));
  WriteAll(corpus / "on_the_go_fuzzer" / "length-0", halyard::test::OnTheGoFile({1, 1}, 0));
  {
    namespace sd = halyard::shuffle;
    sd::SdTrack track;
    track.path = u"/iPod_Control/Music/F00/ABCD.mp3";
    track.bookmarkMs = 1500;
    sd::SdTrack podcast = track;
    podcast.path = u"/iPod_Control/Music/F01/EFGH.m4a";
    podcast.fileType = sd::sd_file_type::kAac;
    podcast.podcast = true;
    const sd::SdContent content{
        {track, podcast},
        {{sd::sd_playlist_type::kMaster, 0, {0, 1}}, {sd::sd_playlist_type::kPodcasts, 9, {1}}}};
    WriteAll(corpus / "itunes_sd_fuzzer" / "first",
             *sd::WriteItunesSd(content, sd::SdFormat::First));
    WriteAll(corpus / "itunes_sd_fuzzer" / "second",
             *sd::WriteItunesSd(content, sd::SdFormat::Second));
    ByteVector stats(8 + 2 * 32);
    stats[0] = std::byte{2};
    for (std::size_t entry = 0; entry < 2; ++entry) {
      stats[8 + 32 * entry] = std::byte{32};
      stats[8 + 32 * entry + 8] = std::byte{3};  // plays
    }
    WriteAll(corpus / "itunes_stats_fuzzer" / "two", stats);
  }
  {
    namespace art = halyard::artwork;
    art::ArtworkDb db = art::NewArtworkDb({{1028, 20000}, {1029, 80000}});
    // The cover-art writer's target takes the same files as the device's ArtworkDB (its first
    // track has the image's song id).
    for (const char* target : {"artwork_db_fuzzer", "track_artwork_fuzzer"}) {
      WriteAll(corpus / target / "empty", *art::Serialize(db));
    }
    if (art::AddImage(db, 0x1122334455667788ull, 1000,
                      {{1028, {{1028, 1}, 0}, 20000, 100, 100, 0, 0},
                       {1029, {{1029, 1}, 0}, 80000, 200, 191, 0, 9}})) {
      for (const char* target : {"artwork_db_fuzzer", "track_artwork_fuzzer"}) {
        WriteAll(corpus / target / "one-image", *art::Serialize(db));
      }
    }
  }
  for (const auto& [name, text] : kSysInfoSeeds) {
    WriteAll(corpus / "sysinfo_fuzzer" / name, Text(text));
  }
  for (const auto& [name, text] : kExtendedSeeds) {
    WriteAll(corpus / "sysinfo_extended_fuzzer" / name, Text(text));
  }
  return 0;
}
