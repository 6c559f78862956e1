// The cover-art database reader over any bytes: what it reads writes back exactly, and an image
// added with slots planned after every file's end reads back with every other image kept.
#include <algorithm>
#include <set>
#include <utility>

#include "artwork/artwork_db.h"
#include "artwork/artwork_model.h"
#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace halyard::artwork;
  namespace fuzz = halyard::fuzz;
  const auto input = fuzz::Input(data, size);
  auto db = ParseArtworkDb(input);
  if (!db) return 0;
  const auto written = Serialize(*db);
  if (!written || written->size() != size ||
      !std::equal(written->begin(), written->end(), input.begin())) {
    fuzz::Broken("a file read does not write back as it was");
  }

  // Every file the database names is as long as the input's first byte says, so that some
  // slots lie inside; no other file exists.
  const std::uint64_t fileSize = size == 0 ? 0 : static_cast<std::uint64_t>(data[0]) << 12;
  std::set<std::pair<std::uint32_t, std::uint32_t>> named;
  for (const Image& image : Images(*db)) {
    for (const ThumbnailRef& thumbnail : image.thumbnails) {
      if (thumbnail.file) named.emplace(thumbnail.file->formatId, thumbnail.file->number);
    }
  }
  const FileSizeOf sizes = [&](const SlotFile& file) -> std::optional<std::uint64_t> {
    if (named.count({file.formatId, file.number}) == 0) return std::nullopt;
    return fileSize;
  };
  const Damage damage = CheckDamage(*db, sizes);
  const auto outside = ImagesOutsideFiles(*db, sizes);
  if (damage == Damage::None && !outside.empty()) fuzz::Broken("damage found by one check only");

  const auto before = Images(*db);
  std::vector<NewThumbnailRef> thumbnails;
  for (const Format& format : Formats(*db)) {
    const auto place = PlanSlot(*db, format.formatId, format.imageSize, sizes);
    if (!place) continue;
    if (sizes(place->file) && place->offset < fileSize) {
      fuzz::Broken("a slot planned over bytes already written");
    }
    thumbnails.push_back({format.formatId, *place, format.imageSize, 1, 1, 0, 0});
  }
  const auto id = AddImage(*db, 1, 1, thumbnails);
  if (!id) return 0;
  for (const Image& image : before) {
    if (image.id >= *id) fuzz::Broken("a new image id not above every id in use");
  }
  std::vector<TrackLink> tracks;
  for (const Image& image : before) tracks.push_back({image.songId, true, std::nullopt});
  tracks.push_back({1, true, *id});
  const auto removed = RelinkImages(*db, tracks);
  const auto again = Serialize(*db);
  if (!again) return 0;
  const auto reread = ParseArtworkDb(*again);
  if (!reread) fuzz::Broken("a changed database does not read back");
  if (Images(*reread).size() != before.size() + 1 - removed.size()) {
    fuzz::Broken("images lost or gained in a change");
  }
  return 0;
}
