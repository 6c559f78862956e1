// What the cover-art database says and the changes a writer makes to it, over the lossless model:
// the images with their thumbnails' slots in the F<format>_<n>.ithmb files, the formats the device
// uses, adding an image, linking it to tracks, and dropping the images no track links to.
//
// Slots are only ever appended: an added thumbnail goes at the end of its format's last file, so
// an existing reference never comes to point at other pixels, and a dropped image leaves its slot
// unused. A file whose references do not lie inside the files they name is damaged, and a writer
// leaves it as it is.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "artwork/artwork_model.h"

namespace halyard::artwork {

// An .ithmb file as a thumbnail names it (":F1028_1.ithmb").
struct SlotFile {
  std::uint32_t formatId = 0;
  std::uint32_t number = 0;                         // 1, 2, ...
  [[nodiscard]] std::string FileName() const;       // "F1028_1.ithmb", in iPod_Control\Artwork
  [[nodiscard]] std::u16string DeviceName() const;  // ":F1028_1.ithmb", as the database holds it
  friend bool operator==(const SlotFile&, const SlotFile&) = default;
};

// The file a database name stands for; none for any other form (another folder, another kind of
// name), which the library never reads nor writes through.
[[nodiscard]] std::optional<SlotFile> ParseSlotName(std::u16string_view name);

// A thumbnail as an image lists it: its format and where its slot lies.
struct ThumbnailRef {
  std::uint32_t formatId = 0;
  std::optional<SlotFile> file;  // none when its name is missing or of another form
  std::uint32_t offset = 0;
  std::uint32_t size = 0;
  std::uint16_t width = 0;   // the picture and its left padding
  std::uint16_t height = 0;  // the picture and its top padding
  std::int16_t horizontalPadding = 0;
  std::int16_t verticalPadding = 0;
};

struct Image {
  std::uint32_t id = 0;
  std::uint64_t songId = 0;
  std::uint32_t sourceSize = 0;
  std::vector<ThumbnailRef> thumbnails;
};

struct Format {
  std::uint32_t formatId = 0;
  std::uint32_t imageSize = 0;  // bytes of one slot
};

[[nodiscard]] std::vector<Image> Images(const ArtworkDb& db);
[[nodiscard]] std::vector<Format> Formats(const ArtworkDb& db);

// The size of an .ithmb file in the device's Artwork folder; none when it is absent.
using FileSizeOf = std::function<std::optional<std::uint64_t>(const SlotFile&)>;

// Why a database is not one a writer may change.
enum class Damage : std::uint8_t {
  None,
  NoImageList,  // no image data set and list
  DuplicateId,  // two images with one id
  BadSlotName,  // a thumbnail without a file name the library can follow
  SlotOutside,  // a slot that does not lie inside its file (an absent file holds nothing)
};

// The first damage found, checking every thumbnail's slot against its file's size.
[[nodiscard]] Damage CheckDamage(const ArtworkDb& db, const FileSizeOf& sizeOf);

// The images whose thumbnails are not all inside their files (what a repair drops).
[[nodiscard]] std::vector<std::uint32_t> ImagesOutsideFiles(const ArtworkDb& db,
                                                            const FileSizeOf& sizeOf);

// A database with no images and the three data sets the device's software writes, holding the
// given formats.
[[nodiscard]] ArtworkDb NewArtworkDb(const std::vector<Format>& formats);

// Lists `format` in the formats data set when it is not there yet; false when the database has
// no formats list to put it in.
bool EnsureFormat(ArtworkDb& db, const Format& format);

// The largest .ithmb file the library appends to: a slot that would take a file past it starts
// the next file. Offsets are 32-bit, so it stays well below 4 GiB.
inline constexpr std::uint64_t kSlotFileCap = 256ull * 1024 * 1024;

// Where the next slot of `slotSize` bytes of `formatId` goes: the end of the highest-numbered
// file of that format that the database names or that exists (from 1), or the start of the next
// one when that would pass the cap. None when the offset would not fit 32 bits, or when more than
// 4,096 files follow the last one named.
struct SlotPlace {
  SlotFile file;
  std::uint32_t offset = 0;
};
[[nodiscard]] std::optional<SlotPlace> PlanSlot(const ArtworkDb& db, std::uint32_t formatId,
                                                std::uint32_t slotSize, const FileSizeOf& sizeOf);

// A thumbnail to enter: where its pixels were written and what they show.
struct NewThumbnailRef {
  std::uint32_t formatId = 0;
  SlotPlace place;
  std::uint32_t size = 0;
  std::uint16_t width = 0;  // picture plus left padding, as the device reads it
  std::uint16_t height = 0;
  std::int16_t horizontalPadding = 0;
  std::int16_t verticalPadding = 0;
};

// Adds an image for the track `songId` (its dbid) whose source picture has `sourceSize` bytes;
// returns its id: at least 100 and the next id the header names, and above every id in use. None
// when the database has no image list or no id is left.
[[nodiscard]] std::optional<std::uint32_t> AddImage(ArtworkDb& db, std::uint64_t songId,
                                                    std::uint32_t sourceSize,
                                                    const std::vector<NewThumbnailRef>& thumbnails);

// Removes the image `id`; false when there is none. Its slots stay in their files, unused.
bool RemoveImage(ArtworkDb& db, std::uint32_t id);

// A track as the links between images and tracks see it.
struct TrackLink {
  std::uint64_t dbid = 0;
  bool hasArt = false;  // the track record says it has art
  // The image id the track record names (mhit 0x160), when its header holds that field and it is
  // not 0; none on databases that link by the image's song id alone.
  std::optional<std::uint32_t> imageId;
};

// Brings the images in line with the tracks, in track order: an image keeps its song id while a
// linking track has that dbid and otherwise takes the first linking track's; an image that no
// track links to is removed. A track with art links the image it names, or, naming none, the
// image whose song id is its dbid. Returns the ids removed.
std::vector<std::uint32_t> RelinkImages(ArtworkDb& db, const std::vector<TrackLink>& tracks);

}  // namespace halyard::artwork
