#include "artwork/artwork_db.h"

#include <algorithm>
#include <limits>
#include <set>
#include <unordered_map>

#include "artwork/artwork_layout.h"
#include "itdb/byte_view.h"

namespace halyard::artwork {
namespace {

using itdb::ByteView;

Record* FindList(ArtworkDb& db, std::uint16_t type) {
  for (Record& dataSet : db.root.children) {
    if (dataSet.U16(mhsd::kType) != type || dataSet.children.empty()) continue;
    Record& list = dataSet.children.front();
    return list.kind == Kind::List ? &list : nullptr;
  }
  return nullptr;
}
const Record* FindList(const ArtworkDb& db, std::uint16_t type) {
  return FindList(const_cast<ArtworkDb&>(db), type);
}

// Up to 10 decimal digits as a number that fits 32 bits.
std::optional<std::uint32_t> Digits(std::u16string_view text) {
  if (text.empty() || text.size() > 10) return std::nullopt;
  std::uint64_t value = 0;
  for (const char16_t c : text) {
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - u'0');
  }
  if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

char16_t Lower(char16_t c) {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](char16_t x, char16_t y) { return Lower(x) == Lower(y); });
}

std::optional<std::u16string> NameOf(const Record& string) {
  const ByteView view(std::span<const std::byte>(string.header.data(), string.header.size()));
  const auto length = view.U32LE(mhod::kNameLength);
  if (!length || !view.Contains(mhod::kName, *length)) return std::nullopt;
  const auto bytes = view.bytes().subspan(mhod::kName, *length);
  std::u16string name;
  if (static_cast<std::uint8_t>(string.header[mhod::kNameEncoding]) == mhod::kValueUtf16) {
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
      name.push_back(static_cast<char16_t>(*view.U16LE(mhod::kName + i)));
    }
  } else {
    // The names are ASCII; another writer's single-byte form is read byte for byte.
    for (const std::byte b : bytes) name.push_back(static_cast<char16_t>(b));
  }
  return name;
}

ThumbnailRef ThumbnailOf(const Record& mhniRecord) {
  ThumbnailRef thumbnail;
  thumbnail.formatId = mhniRecord.U32(mhni::kFormatId).value_or(0);
  thumbnail.offset = mhniRecord.U32(mhni::kOffset).value_or(0);
  thumbnail.size = mhniRecord.U32(mhni::kSize).value_or(0);
  thumbnail.verticalPadding =
      static_cast<std::int16_t>(mhniRecord.U16(mhni::kVerticalPadding).value_or(0));
  thumbnail.horizontalPadding =
      static_cast<std::int16_t>(mhniRecord.U16(mhni::kHorizontalPadding).value_or(0));
  thumbnail.height = mhniRecord.U16(mhni::kHeight).value_or(0);
  thumbnail.width = mhniRecord.U16(mhni::kWidth).value_or(0);
  for (const Record& child : mhniRecord.children) {
    if (child.U16(mhod::kType) != mhod::kFileName || child.header.size() < mhod::kName) continue;
    if (const auto name = NameOf(child)) thumbnail.file = ParseSlotName(*name);
  }
  return thumbnail;
}

Image ImageOf(const Record& mhiiRecord) {
  Image image;
  image.id = mhiiRecord.U32(mhii::kId).value_or(0);
  image.songId = mhiiRecord.U64(mhii::kSongId).value_or(0);
  image.sourceSize = mhiiRecord.U32(mhii::kSourceSize).value_or(0);
  for (const Record& child : mhiiRecord.children) {
    if (child.kind != Kind::Container) continue;
    for (const Record& thumbnail : child.children)
      image.thumbnails.push_back(ThumbnailOf(thumbnail));
  }
  return image;
}

bool Inside(const ThumbnailRef& thumbnail, const FileSizeOf& sizeOf) {
  if (!thumbnail.file) return false;
  const std::uint64_t size = sizeOf(*thumbnail.file).value_or(0);
  return static_cast<std::uint64_t>(thumbnail.offset) + thumbnail.size <= size;
}

Record FileNameString(const SlotFile& file) {
  const std::u16string name = file.DeviceName();
  const std::size_t textBytes = 2 * name.size();
  const std::size_t padding = (4 - textBytes % 4) % 4;
  Record string = MakeRecord(Kind::Leaf, tag::kMhod, mhod::kHeaderSize);
  string.header.resize(mhod::kName + textBytes + padding, std::byte{0});
  string.SetU32(common::kTotalLength, static_cast<std::uint32_t>(string.header.size()));
  string.SetU16(mhod::kType, mhod::kFileName);
  string.SetU8(mhod::kPadding, static_cast<std::uint8_t>(padding));
  string.SetU32(mhod::kNameLength, static_cast<std::uint32_t>(textBytes));
  string.SetU8(mhod::kNameEncoding, mhod::kValueUtf16);
  for (std::size_t i = 0; i < name.size(); ++i) {
    string.SetU16(mhod::kName + 2 * i, static_cast<std::uint16_t>(name[i]));
  }
  return string;
}

Record ThumbnailRecord(const NewThumbnailRef& thumbnail) {
  Record container = MakeRecord(Kind::Container, tag::kMhod, mhod::kHeaderSize);
  container.SetU16(mhod::kType, mhod::kThumbnail);
  Record record = MakeRecord(Kind::Thumbnail, tag::kMhni, mhni::kHeaderSize);
  record.SetU32(mhni::kFormatId, thumbnail.formatId);
  record.SetU32(mhni::kOffset, thumbnail.place.offset);
  record.SetU32(mhni::kSize, thumbnail.size);
  record.SetU16(mhni::kVerticalPadding, static_cast<std::uint16_t>(thumbnail.verticalPadding));
  record.SetU16(mhni::kHorizontalPadding, static_cast<std::uint16_t>(thumbnail.horizontalPadding));
  record.SetU16(mhni::kHeight, thumbnail.height);
  record.SetU16(mhni::kWidth, thumbnail.width);
  record.SetU32(mhni::kSizeCopy, thumbnail.size);
  record.children.push_back(FileNameString(thumbnail.place.file));
  container.children.push_back(std::move(record));
  return container;
}

Record FormatRecord(const Format& format) {
  Record record = MakeRecord(Kind::Leaf, tag::kMhif, mhif::kHeaderSize);
  record.SetU32(common::kTotalLength, mhif::kHeaderSize);
  record.SetU32(mhif::kFormatId, format.formatId);
  record.SetU32(mhif::kImageSize, format.imageSize);
  return record;
}

Record DataSet(std::uint16_t type, std::uint32_t listTag) {
  Record dataSet = MakeRecord(Kind::DataSet, tag::kMhsd, mhsd::kHeaderSize);
  dataSet.SetU16(mhsd::kType, type);
  dataSet.children.push_back(MakeRecord(Kind::List, listTag, list::kHeaderSize));
  return dataSet;
}

}  // namespace

std::string SlotFile::FileName() const {
  return "F" + std::to_string(formatId) + "_" + std::to_string(number) + ".ithmb";
}

std::u16string SlotFile::DeviceName() const {
  const std::string name = ":" + FileName();
  return std::u16string(name.begin(), name.end());
}

std::optional<SlotFile> ParseSlotName(std::u16string_view name) {
  constexpr std::u16string_view kExtension = u".ithmb";
  if (name.size() < 2 || name[0] != u':' || Lower(name[1]) != u'f') return std::nullopt;
  if (name.size() < 2 + kExtension.size()) return std::nullopt;
  if (!EqualsIgnoringCase(name.substr(name.size() - kExtension.size()), kExtension)) {
    return std::nullopt;
  }
  const std::u16string_view middle = name.substr(2, name.size() - 2 - kExtension.size());
  const std::size_t underscore = middle.find(u'_');
  if (underscore == std::u16string_view::npos) return std::nullopt;
  const auto format = Digits(middle.substr(0, underscore));
  const auto number = Digits(middle.substr(underscore + 1));
  if (!format || !number || *number == 0) return std::nullopt;
  return SlotFile{*format, *number};
}

std::vector<Image> Images(const ArtworkDb& db) {
  std::vector<Image> images;
  const Record* list = FindList(db, mhsd::kImages);
  if (list == nullptr) return images;
  for (const Record& child : list->children) {
    if (child.kind == Kind::Image) images.push_back(ImageOf(child));
  }
  return images;
}

std::vector<Format> Formats(const ArtworkDb& db) {
  std::vector<Format> formats;
  const Record* list = FindList(db, mhsd::kFormats);
  if (list == nullptr) return formats;
  for (const Record& child : list->children) {
    if (child.tag() != tag::kMhif || child.header.size() < mhif::kMinHeader) continue;
    formats.push_back({*child.U32(mhif::kFormatId), *child.U32(mhif::kImageSize)});
  }
  return formats;
}

Damage CheckDamage(const ArtworkDb& db, const FileSizeOf& sizeOf) {
  if (FindList(db, mhsd::kImages) == nullptr) return Damage::NoImageList;
  std::set<std::uint32_t> ids;
  for (const Image& image : Images(db)) {
    if (!ids.insert(image.id).second) return Damage::DuplicateId;
    for (const ThumbnailRef& thumbnail : image.thumbnails) {
      if (!thumbnail.file) return Damage::BadSlotName;
      if (!Inside(thumbnail, sizeOf)) return Damage::SlotOutside;
    }
  }
  return Damage::None;
}

std::vector<std::uint32_t> ImagesOutsideFiles(const ArtworkDb& db, const FileSizeOf& sizeOf) {
  std::vector<std::uint32_t> outside;
  for (const Image& image : Images(db)) {
    if (!std::all_of(image.thumbnails.begin(), image.thumbnails.end(),
                     [&](const ThumbnailRef& thumbnail) { return Inside(thumbnail, sizeOf); })) {
      outside.push_back(image.id);
    }
  }
  return outside;
}

ArtworkDb NewArtworkDb(const std::vector<Format>& formats) {
  ArtworkDb db;
  db.root = MakeRecord(Kind::File, tag::kMhfd, mhfd::kHeaderSize);
  db.root.SetU32(mhfd::kVersion, mhfd::kValueVersion);
  db.root.SetU32(mhfd::kNextId, mhii::kFirstId);
  db.root.SetU8(mhfd::kFlag30, mhfd::kValueFlag30);
  db.root.children.push_back(DataSet(mhsd::kImages, tag::kMhli));
  db.root.children.push_back(DataSet(mhsd::kAlbums, tag::kMhla));
  db.root.children.push_back(DataSet(mhsd::kFormats, tag::kMhlf));
  for (const Format& format : formats) EnsureFormat(db, format);
  return db;
}

bool EnsureFormat(ArtworkDb& db, const Format& format) {
  Record* list = FindList(db, mhsd::kFormats);
  if (list == nullptr) return false;
  for (const Format& listed : Formats(db)) {
    if (listed.formatId == format.formatId) return true;
  }
  list->children.push_back(FormatRecord(format));
  return true;
}

std::optional<SlotPlace> PlanSlot(const ArtworkDb& db, std::uint32_t formatId,
                                  std::uint32_t slotSize, const FileSizeOf& sizeOf) {
  std::uint32_t number = 1;
  for (const Image& image : Images(db)) {
    for (const ThumbnailRef& thumbnail : image.thumbnails) {
      if (thumbnail.file && thumbnail.file->formatId == formatId) {
        number = std::max(number, thumbnail.file->number);
      }
    }
  }
  // A file past the last one named may hold pixels of a write that never reached the database:
  // appending after them keeps every slot of either where it was. A device holds a few such
  // files at most; the walk is bounded all the same.
  constexpr std::uint32_t kMostFilesWalked = 4096;
  for (std::uint32_t walked = 0; walked < kMostFilesWalked; ++walked) {
    if (number == std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    const SlotFile file{formatId, number};
    const SlotFile following{formatId, number + 1};
    const auto size = sizeOf(file);
    if (sizeOf(following) || (size.value_or(0) != 0 && *size + slotSize > kSlotFileCap)) {
      ++number;
      continue;
    }
    const std::uint64_t at = size.value_or(0);
    if (at + slotSize > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    return SlotPlace{file, static_cast<std::uint32_t>(at)};
  }
  return std::nullopt;
}

std::optional<std::uint32_t> AddImage(ArtworkDb& db, std::uint64_t songId, std::uint32_t sourceSize,
                                      const std::vector<NewThumbnailRef>& thumbnails) {
  Record* list = FindList(db, mhsd::kImages);
  if (list == nullptr) return std::nullopt;
  std::uint64_t next =
      std::max<std::uint64_t>(mhii::kFirstId, db.root.U32(mhfd::kNextId).value_or(0));
  for (const Image& image : Images(db)) next = std::max<std::uint64_t>(next, image.id + 1ull);
  if (next >= std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  const auto id = static_cast<std::uint32_t>(next);

  Record image = MakeRecord(Kind::Image, tag::kMhii, mhii::kHeaderSize);
  image.SetU32(mhii::kId, id);
  image.SetU64(mhii::kSongId, songId);
  image.SetU32(mhii::kSourceSize, sourceSize);
  for (const NewThumbnailRef& thumbnail : thumbnails) {
    image.children.push_back(ThumbnailRecord(thumbnail));
  }
  list->children.push_back(std::move(image));
  // The device's own software keeps the id the next image gets here.
  db.root.SetU32(mhfd::kNextId, id + 1);
  return id;
}

bool RemoveImage(ArtworkDb& db, std::uint32_t id) {
  Record* list = FindList(db, mhsd::kImages);
  if (list == nullptr) return false;
  const auto found =
      std::find_if(list->children.begin(), list->children.end(), [id](const Record& child) {
        return child.kind == Kind::Image && child.U32(mhii::kId) == id;
      });
  if (found == list->children.end()) return false;
  list->children.erase(found);
  return true;
}

std::vector<std::uint32_t> RelinkImages(ArtworkDb& db, const std::vector<TrackLink>& tracks) {
  std::vector<std::uint32_t> removed;
  Record* list = FindList(db, mhsd::kImages);
  if (list == nullptr) return removed;
  // In track order: the first track naming each image id, and each linking-by-song-id dbid.
  std::unordered_map<std::uint32_t, std::uint64_t> firstNaming;
  std::unordered_map<std::uint64_t, const TrackLink*> byDbid;
  for (const TrackLink& track : tracks) {
    if (!track.hasArt) continue;
    if (track.imageId) firstNaming.emplace(*track.imageId, track.dbid);
    byDbid.emplace(track.dbid, &track);
  }
  for (auto child = list->children.begin(); child != list->children.end();) {
    if (child->kind != Kind::Image) {
      ++child;
      continue;
    }
    const std::uint32_t id = child->U32(mhii::kId).value_or(0);
    const std::uint64_t songId = child->U64(mhii::kSongId).value_or(0);
    const auto owner = byDbid.find(songId);
    const bool songLinks =
        owner != byDbid.end() && (owner->second->imageId ? *owner->second->imageId == id : true);
    const auto naming = firstNaming.find(id);
    if (!songLinks && naming == firstNaming.end()) {
      removed.push_back(id);
      child = list->children.erase(child);
      continue;
    }
    if (!songLinks) child->SetU64(mhii::kSongId, naming->second);
    ++child;
  }
  return removed;
}

}  // namespace halyard::artwork
