// KvSetTrackArtwork over any bytes as the device's ArtworkDB (a 5th-generation iPod holding two
// tracks; the .ithmb files as long as the input's first two bytes say): a picture given or
// removed either leaves a database whose every reference lies inside its file, the old one kept
// as ArtworkDB.bak, or is refused with the device's databases as they were; a damaged ArtworkDB
// is never given a picture, and a removal never adds damage.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "Qo_Halyard.h"
#include "artwork/artwork_db.h"
#include "artwork/artwork_model.h"
#include "harness.h"
#include "support/db_builder.h"
#include "support/picture_files.h"

namespace {

namespace art = halyard::artwork;
namespace fuzz = halyard::fuzz;
using halyard::test::ByteVector;

constexpr char kArtworkDb[] = "iPod_Control/Artwork/ArtworkDB";
constexpr char kBackup[] = "iPod_Control/Artwork/ArtworkDB.bak";
constexpr char kDatabase[] = "iPod_Control/iTunes/iTunesDB";
const char* const kSlotFiles[] = {"iPod_Control/Artwork/F1028_1.ithmb",
                                  "iPod_Control/Artwork/F1029_1.ithmb"};

// Two tracks that can name their image, the first with the dbid the seeds' image has.
const ByteVector& Database() {
  static const ByteVector bytes = [] {
    halyard::test::DatabaseShape shape;
    shape.dataSetCount = 4;
    shape.tracks = halyard::test::SimpleTracks(2);
    for (auto& track : shape.tracks) track.headerLength = 0x184;
    auto built = halyard::test::BuildDatabase(shape);
    halyard::test::SetU32(built.bytes, built.at.tracks[0] + 0x70, 0x55667788u);
    halyard::test::SetU32(built.bytes, built.at.tracks[0] + 0x74, 0x11223344u);
    return built.bytes;
  }();
  return bytes;
}

std::optional<std::uint64_t> SizeOn(const fuzz::Device& device, const art::SlotFile& file) {
  const auto bytes = device.Read("iPod_Control/Artwork/" + file.FileName());
  if (!bytes) return std::nullopt;
  return bytes->size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& device = fuzz::Device::Instance();
  const auto input = fuzz::Input(data, size);
  device.PutDatabase(Database());
  device.PutDeviceFile("iPod_Control/Device/SysInfo",
                       std::as_bytes(std::span(std::string_view("ModelNumStr: xA146\n"))));
  for (const char* name : {kBackup, "iPod_Control/Artwork/ArtworkDB.new"}) {
    device.RemoveDeviceFile(name);
  }
  device.PutDeviceFile(kArtworkDb, input);
  for (std::size_t i = 0; i < 2; ++i) {
    const std::size_t length = i < size ? std::size_t{data[i]} << 12 : 0;
    device.PutDeviceFile(kSlotFiles[i], ByteVector(length, std::byte{0x5A}));
  }
  static const std::u16string picture = device.PutFile(
      "cover.bmp", halyard::test::EncodeBmp(halyard::test::SolidPicture(12, 9, {9, 99, 199})));

  const auto sizes = [&](const art::SlotFile& file) { return SizeOn(device, file); };
  const auto before = art::ParseArtworkDb(input);
  const art::Damage damage = before ? art::CheckDamage(*before, sizes) : art::Damage::NoImageList;
  const bool removing = size > 0 && (data[size - 1] & 1) != 0;

  const std::int32_t result =
      KvSetTrackArtwork(device.Root(), 1, removing ? nullptr : picture.c_str(), nullptr);
  const auto artworkDb = device.Read(kArtworkDb);
  const auto database = device.Read(kDatabase);
  if (result != QO_RESULT_OK) {
    if (!artworkDb ||
        !std::equal(artworkDb->begin(), artworkDb->end(), input.begin(), input.end())) {
      fuzz::Broken("a refused call changed the ArtworkDB");
    }
    if (database != Database()) fuzz::Broken("a refused call changed the database");
    if (!removing && (!before || damage != art::Damage::None) && result != QO_RESULT_DAMAGED) {
      fuzz::Broken("a damaged ArtworkDB was not refused as damaged");
    }
    return 0;
  }
  if (!removing && (!before || damage != art::Damage::None)) {
    fuzz::Broken("a damaged ArtworkDB took a picture");
  }
  if (!before || (removing && damage != art::Damage::None && damage != art::Damage::SlotOutside)) {
    fuzz::Broken("an ArtworkDB damaged beyond its slots was changed");
  }
  if (!artworkDb) fuzz::Broken("the ArtworkDB is gone");
  const auto after = art::ParseArtworkDb(*artworkDb);
  if (!after) fuzz::Broken("the ArtworkDB written does not read");
  const auto backup = device.Read(kBackup);
  if (*artworkDb != ByteVector(input.begin(), input.end()) &&
      (!backup || !std::equal(backup->begin(), backup->end(), input.begin(), input.end()))) {
    fuzz::Broken("the old ArtworkDB is not its backup");
  }
  const auto outsideBefore = art::ImagesOutsideFiles(*before, sizes);
  for (const std::uint32_t id : art::ImagesOutsideFiles(*after, sizes)) {
    if (std::find(outsideBefore.begin(), outsideBefore.end(), id) == outsideBefore.end()) {
      fuzz::Broken("a reference outside its file was added");
    }
  }
  return 0;
}
