#include "itdb/extended_writer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <deque>
#include <limits>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "itdb/layout.h"

namespace halyard::itdb {
namespace {

using model::Kind;
using model::Record;

constexpr std::uint32_t kMaxTrackId = std::numeric_limits<std::int32_t>::max();
// Fewest tries at a database id that no track has before giving up on the source.
constexpr int kDatabaseIdTries = 64;

// The change to the track list that the indexes follow: a track appended, a track removed, or
// none (a track's texts or numbers changed in its place).
enum class ListChange { Added, Removed, None };

std::uint32_t U32Or0(const Record& record, std::size_t offset) {
  return record.U32(offset).value_or(0);
}

// The lists of every data set of the database whose list has `tag`, in file order.
std::vector<Record*> ListsTagged(model::Database& database, std::uint32_t tag) {
  std::vector<Record*> lists;
  for (Record& dataSet : database.root.children) {
    Record* list = model::ListOf(dataSet);
    if (list != nullptr && list->tag() == tag) lists.push_back(list);
  }
  return lists;
}

// Every master playlist of every playlist data set.
std::vector<Record*> MasterPlaylists(model::Database& database) {
  std::vector<Record*> masters;
  for (Record* list : ListsTagged(database, mhlp::kTag)) {
    for (Record& playlist : list->children) {
      if (playlist.kind == Kind::Playlist && model::IsMaster(playlist))
        masters.push_back(&playlist);
    }
  }
  return masters;
}

void AddText(Record& record, std::uint32_t type, const std::u16string& text) {
  if (!text.empty()) record.children.push_back(model::MakeTextString(type, text));
}

// The position the next item of `playlist` gets in its item data record: one past the last
// item's, or the number of items when the last one has none.
std::uint32_t NextItemPosition(const Record& playlist) {
  const auto items = model::PlaylistItems(playlist);
  if (items.empty()) return 0;
  for (const Record& string : items.back().children) {
    if (model::StringType(string) == mhod::kTypeItemData) {
      if (const auto position = string.U32(mhod::kItemPosition)) return *position + 1;
    }
  }
  return static_cast<std::uint32_t>(items.size());
}

bool SameText(const std::u16string& a, const std::u16string& b) {
  return CompareIgnoringCase(a, b) == 0;
}

// The id of the album item for (album, artist) in `albums`, made when no item names them.
std::uint32_t AlbumItemFor(Record& albums, const NewTrack& track) {
  const std::u16string& artist = track.albumArtist.empty() ? track.artist : track.albumArtist;
  std::uint32_t largest = 0;
  for (const Record& album : albums.children) {
    const std::uint32_t id = U32Or0(album, mhia::kAlbumId);
    largest = std::max(largest, id);
    if (album.kind == Kind::Album &&
        SameText(model::ChildText(album, mhod::kTypeAlbumItemAlbum), track.album) &&
        SameText(model::ChildText(album, mhod::kTypeAlbumItemArtist), artist)) {
      return id;
    }
  }
  Record album = model::MakeRecord(Kind::Album, mhia::kTag, mhia::kSize);
  const std::uint32_t id = largest + 1;
  album.SetU32(mhia::kAlbumId, id);
  album.SetU32(mhia::kConstant28, mhia::kValue28);
  AddText(album, mhod::kTypeAlbumItemAlbum, track.album);
  AddText(album, mhod::kTypeAlbumItemArtist, artist);
  AddText(album, mhod::kTypeAlbumItemSortArtist, track.sortArtist);
  albums.children.push_back(std::move(album));
  return id;
}

// The id of the artist item for the track's artist in `artists`, made when none names it.
std::uint32_t ArtistItemFor(Record& artists, const NewTrack& track) {
  std::uint32_t largest = 0;
  for (const Record& artist : artists.children) {
    const std::uint32_t id = U32Or0(artist, mhii::kArtistId);
    largest = std::max(largest, id);
    if (artist.kind == Kind::Artist &&
        SameText(model::ChildText(artist, mhod::kTypeArtistItemName), track.artist)) {
      return id;
    }
  }
  Record artist = model::MakeRecord(Kind::Artist, mhii::kTag, mhii::kHeaderSize);
  const std::uint32_t id = largest + 1;
  artist.SetU32(mhii::kArtistId, id);
  artist.SetU32(mhii::kConstant28, mhii::kValue28);
  AddText(artist, mhod::kTypeArtistItemName, track.artist);
  artists.children.push_back(std::move(artist));
  return id;
}

// A random database id that is not 0 and no track has; none when the source keeps repeating.
std::optional<std::uint64_t> UniqueDatabaseId(const Record& tracks, const RandomSource& random) {
  std::set<std::uint64_t> taken;
  for (const Record& track : tracks.children) {
    if (const auto id = track.U64(mhit::kDbId)) taken.insert(*id);
  }
  for (int i = 0; i < kDatabaseIdTries; ++i) {
    const std::uint64_t id = random();
    if (id != 0 && taken.count(id) == 0) return id;
  }
  return std::nullopt;
}

Record MakeTrack(std::uint32_t headerLength, const NewTrack& track, std::uint32_t id,
                 std::uint64_t databaseId) {
  Record record = model::MakeRecord(Kind::Track, mhit::kTag, headerLength);
  // Fields past the end of a short header are left out, as the device software of that era did.
  record.SetU32(mhit::kUniqueId, id);
  record.SetU32(mhit::kVisible, mhit::kValueVisible);
  record.SetU32(mhit::kFileType, track.fileType);
  record.SetU8(mhit::kCompilation, track.compilation ? 1 : 0);
  record.SetU32(mhit::kModifiedTime, track.addedTime);
  record.SetU32(mhit::kFileSize, track.fileSize);
  record.SetU32(mhit::kDurationMs, track.durationMs);
  record.SetU32(mhit::kTrackNumber, static_cast<std::uint32_t>(track.trackNumber));
  record.SetU32(mhit::kTrackCount, static_cast<std::uint32_t>(track.trackCount));
  record.SetU32(mhit::kYear, static_cast<std::uint32_t>(track.year));
  record.SetU32(mhit::kBitRate, track.bitRate);
  record.SetU32(mhit::kSampleRate, track.sampleRate << 16);
  record.SetU32(mhit::kDiscNumber, static_cast<std::uint32_t>(track.discNumber));
  record.SetU32(mhit::kDiscCount, static_cast<std::uint32_t>(track.discCount));
  record.SetU32(mhit::kAddedTime, track.addedTime);
  record.SetU64(mhit::kDbId, databaseId);
  record.SetU16(mhit::kBpm, static_cast<std::uint16_t>(std::clamp(track.bpm, 0, 0xFFFF)));
  record.SetU32(mhit::kSampleRateFloat,
                std::bit_cast<std::uint32_t>(static_cast<float>(track.sampleRate)));
  record.SetU64(mhit::kDbIdCopy, databaseId);
  record.SetU32(mhit::kMediaType, track.mediaKind);

  AddText(record, mhod::kTypeTitle, track.title);
  AddText(record, mhod::kTypeLocation, track.location);
  AddText(record, mhod::kTypeAlbum, track.album);
  AddText(record, mhod::kTypeArtist, track.artist);
  AddText(record, mhod::kTypeGenre, track.genre);
  AddText(record, mhod::kTypeDescription, track.fileTypeDescription);
  AddText(record, mhod::kTypeComment, track.comment);
  AddText(record, mhod::kTypeComposer, track.composer);
  AddText(record, mhod::kTypeAlbumArtist, track.albumArtist);
  AddText(record, mhod::kTypeSortArtist, track.sortArtist);
  AddText(record, mhod::kTypeSortTitle, track.sortTitle);
  AddText(record, mhod::kTypeSortAlbum, track.sortAlbum);
  return record;
}

// A sort index of `old`'s header with `order` as its entries.
Record RebuiltSortIndex(const Record& old, std::span<const std::uint32_t> order) {
  Record index = old;
  index.header.resize(mhod::kSortEntries, std::byte{0});
  index.SetU32(mhod::kEntryCount, static_cast<std::uint32_t>(order.size()));
  index.header.resize(mhod::kSortEntries + mhod::kSortEntrySize * order.size(), std::byte{0});
  for (std::size_t i = 0; i < order.size(); ++i) {
    index.SetU32(mhod::kSortEntries + mhod::kSortEntrySize * i, order[i]);
  }
  return index;
}

Record RebuiltJumpTable(const Record& old, std::span<const JumpEntry> entries) {
  Record table = old;
  table.header.resize(mhod::kJumpEntries, std::byte{0});
  table.SetU32(mhod::kEntryCount, static_cast<std::uint32_t>(entries.size()));
  table.header.resize(mhod::kJumpEntries + mhod::kJumpEntrySize * entries.size(), std::byte{0});
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::size_t at = mhod::kJumpEntries + mhod::kJumpEntrySize * i;
    table.SetU16(at + mhod::kJumpLetter, static_cast<std::uint16_t>(entries[i].letter));
    table.SetU32(at + mhod::kJumpStart, entries[i].start);
    table.SetU32(at + mhod::kJumpLength, entries[i].count);
  }
  return table;
}

// The entries of an index whose order this library does not know, kept in their order with
// the track list's change applied: the removed position dropped and those after it moved up,
// or the new last position appended.
std::vector<std::uint32_t> CarriedOrder(const Record& old, std::uint32_t trackCount,
                                        ListChange change, std::uint32_t removedPosition) {
  std::vector<std::uint32_t> order;
  const std::uint32_t count = U32Or0(old, mhod::kEntryCount);
  for (std::uint32_t i = 0; i < count; ++i) {
    const auto entry = old.U32(mhod::kSortEntries + std::size_t{mhod::kSortEntrySize} * i);
    if (!entry) break;
    std::uint32_t position = *entry;
    if (change == ListChange::Removed) {
      if (position == removedPosition) continue;
      if (position > removedPosition) --position;
    }
    if (position < trackCount) order.push_back(position);
  }
  if (change == ListChange::Added && trackCount > 0) order.push_back(trackCount - 1);
  return order;
}

// The place in the sort index `index` that names `position`; none when no entry does.
std::optional<std::uint32_t> PlaceOf(const Record& index, std::uint32_t position) {
  const std::uint32_t count = U32Or0(index, mhod::kEntryCount);
  for (std::uint32_t i = 0; i < count; ++i) {
    const auto entry = index.U32(mhod::kSortEntries + std::size_t{mhod::kSortEntrySize} * i);
    if (!entry) break;
    if (*entry == position) return i;
  }
  return std::nullopt;
}

// The jump table of an order this library does not know, kept with the index's change applied:
// the run holding the removed place one shorter (and gone when empty), the runs after it moved
// up; or the last run one longer for the track appended at the index's end.
Record CarriedJumpTable(const Record& old, bool removal, std::optional<std::uint32_t> place) {
  std::vector<JumpEntry> entries;
  const std::uint32_t count = U32Or0(old, mhod::kEntryCount);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t at = mhod::kJumpEntries + std::size_t{mhod::kJumpEntrySize} * i;
    const auto letter = old.U16(at + mhod::kJumpLetter);
    const auto start = old.U32(at + mhod::kJumpStart);
    const auto length = old.U32(at + mhod::kJumpLength);
    if (!letter || !start || !length) break;
    entries.push_back(JumpEntry{static_cast<char16_t>(*letter), *start, *length});
  }
  if (!removal) {
    if (entries.empty()) {
      entries.push_back(JumpEntry{0, 0, 1});
    } else {
      ++entries.back().count;
    }
  } else if (place) {
    for (JumpEntry& entry : entries) {
      if (entry.start > *place) {
        --entry.start;
      } else if (*place - entry.start < entry.count) {
        --entry.count;
      }
    }
    std::erase_if(entries, [](const JumpEntry& entry) { return entry.count == 0; });
  }
  return RebuiltJumpTable(old, entries);
}

}  // namespace

Record MakePlaylistItem(std::uint32_t trackId, std::uint32_t position, std::uint32_t timeStamp) {
  Record item = model::MakeRecord(Kind::Item, mhip::kTag, mhip::kHeaderSize);
  item.SetU32(mhip::kTrackId, trackId);
  item.SetU32(mhip::kTimeStamp, timeStamp);
  Record data = model::MakeRecord(Kind::String, mhod::kTag, mhod::kHeaderSize);
  data.header.resize(mhod::kItemDataSize, std::byte{0});
  data.SetU32(mhod::kStringType, mhod::kTypeItemData);
  data.SetU32(mhod::kItemPosition, position);
  item.children.push_back(std::move(data));
  return item;
}

void LinkLibraryItems(model::Database& database, Record& track, const NewTrack& texts, bool album,
                      bool artist) {
  if (album) {
    for (Record* albums : ListsTagged(database, mhla::kTag)) {
      track.SetU32(mhit::kAlbumId, AlbumItemFor(*albums, texts));
    }
  }
  if (artist) {
    for (Record* artists : ListsTagged(database, mhli::kTag)) {
      track.SetU32(mhit::kArtistId, ArtistItemFor(*artists, texts));
    }
  }
}

void DropUnusedLibraryItems(model::Database& database, std::uint32_t albumId,
                            std::uint32_t artistId) {
  bool albumUsed = false;
  bool artistUsed = false;
  if (const Record* tracks = model::TrackList(database)) {
    for (const Record& track : tracks->children) {
      albumUsed = albumUsed || U32Or0(track, mhit::kAlbumId) == albumId;
      artistUsed = artistUsed || U32Or0(track, mhit::kArtistId) == artistId;
    }
  }
  const auto dropItem = [](std::vector<Record*> lists, std::size_t idOffset, std::uint32_t id) {
    for (Record* list : lists) {
      auto& items = list->children;
      items.erase(std::remove_if(items.begin(), items.end(),
                                 [&](const Record& item) { return U32Or0(item, idOffset) == id; }),
                  items.end());
    }
  };
  // An id of 0 names no item: tracks of software that keeps no such lists carry 0 there.
  if (albumId != 0 && !albumUsed) {
    dropItem(ListsTagged(database, mhla::kTag), mhia::kAlbumId, albumId);
  }
  if (artistId != 0 && !artistUsed) {
    dropItem(ListsTagged(database, mhli::kTag), mhii::kArtistId, artistId);
  }
}

namespace {

// Appends the text of the string record `string` (as model::TextOf reads it) to `texts`; nothing
// when its text does not lie inside it.
void AppendText(const Record& string, std::u16string& texts) {
  const auto encoding = string.U32(mhod::kTextEncoding);
  const auto length = string.U32(mhod::kStringLength);
  const std::size_t size = string.header.size();
  if (!encoding || !length || *length > size || mhod::kText > size - *length) return;
  if (*encoding != mhod::kValueEncodingUtf16) {
    texts += model::TextOf(string).value_or(std::u16string());
    return;
  }
  const std::byte* text = string.header.data() + mhod::kText;
  const std::size_t at = texts.size();
  texts.resize(at + *length / 2);
  for (std::size_t i = 0; i < *length / 2; ++i) {
    texts[at + i] = static_cast<char16_t>(static_cast<unsigned>(text[2 * i]) |
                                          static_cast<unsigned>(text[2 * i + 1]) << 8);
  }
}

}  // namespace

TrackSortKeys::TrackSortKeys(std::span<const Record> tracks) : keys_(tracks.size()) {
  // Room for texts of a few dozen units a track, so that the buffer seldom moves.
  constexpr std::size_t kUnitsPerTrack = 64;
  texts_.reserve(kUnitsPerTrack * tracks.size());
  // Where each text lies in `texts_`, made views once every text is in.
  struct Place {
    std::size_t at = 0;
    std::size_t size = 0;
  };
  enum : std::size_t { kTitle, kAlbum, kArtist, kGenre, kComposer, kFields };
  std::vector<std::array<Place, kFields>> places(tracks.size());
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    // One pass over the string records: the first non-empty one of each type counts, a sort
    // field over its field.
    enum : std::size_t { kSortTitle = kFields, kSortAlbum, kSortArtist, kSortComposer, kAll };
    std::array<Place, kAll> found{};
    for (const Record& string : tracks[i].children) {
      if (string.kind != Kind::String) continue;
      std::size_t field = kAll;
      switch (model::StringType(string)) {
        case mhod::kTypeTitle:
          field = kTitle;
          break;
        case mhod::kTypeAlbum:
          field = kAlbum;
          break;
        case mhod::kTypeArtist:
          field = kArtist;
          break;
        case mhod::kTypeGenre:
          field = kGenre;
          break;
        case mhod::kTypeComposer:
          field = kComposer;
          break;
        case mhod::kTypeSortTitle:
          field = kSortTitle;
          break;
        case mhod::kTypeSortAlbum:
          field = kSortAlbum;
          break;
        case mhod::kTypeSortArtist:
          field = kSortArtist;
          break;
        case mhod::kTypeSortComposer:
          field = kSortComposer;
          break;
        default:
          break;
      }
      if (field == kAll || found[field].size != 0) continue;
      const std::size_t at = texts_.size();
      AppendText(string, texts_);
      found[field] = Place{at, texts_.size() - at};
    }
    const auto pick = [&](std::size_t sorted, std::size_t plain) {
      return found[sorted].size != 0 ? found[sorted] : found[plain];
    };
    places[i] = {pick(kSortTitle, kTitle), pick(kSortAlbum, kAlbum), pick(kSortArtist, kArtist),
                 found[kGenre], pick(kSortComposer, kComposer)};
    keys_[i].discNumber = static_cast<std::int32_t>(U32Or0(tracks[i], mhit::kDiscNumber));
    keys_[i].trackNumber = static_cast<std::int32_t>(U32Or0(tracks[i], mhit::kTrackNumber));
  }
  const std::u16string_view texts(texts_);
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    const auto view = [&](std::size_t field) {
      return texts.substr(places[i][field].at, places[i][field].size);
    };
    keys_[i].title = view(kTitle);
    keys_[i].album = view(kAlbum);
    keys_[i].artist = view(kArtist);
    keys_[i].genre = view(kGenre);
    keys_[i].composer = view(kComposer);
  }
}

namespace {

// The order of each index of a known sort type after the change, as a full sort of the tracks
// gives it. An index already in that order before the change (as the indexes this library
// writes are) follows the change by itself: the removed track's entry gone, or the new or
// changed track placed by binary search. Any other is sorted anew.
class IndexOrders {
 public:
  IndexOrders(std::span<const SortKeys> tracks, DigitOrder digits, ListChange change,
              std::uint32_t changed)
      : tracks_(tracks), digits_(digits), change_(change), changed_(changed) {}

  // The order for the sort index `index` of a known sort type.
  const std::vector<std::uint32_t>& For(const Record& index) {
    const std::uint32_t sortType = U32Or0(index, mhod::kSortType);
    const auto trackCount = static_cast<std::uint32_t>(tracks_.size());
    std::vector<std::uint32_t> held = CarriedOrder(index, trackCount, change_, changed_);
    // Master playlists of several data sets mostly hold the same index.
    for (const Known& known : known_) {
      if (known.sortType == sortType && known.held == held) return known.order;
    }
    std::vector<std::uint32_t> order = held;
    if (!Follow(sortType, order)) order = Full().Of(sortType);
    known_.push_back(Known{sortType, std::move(held), std::move(order)});
    return known_.back().order;
  }

  // The order of `sortType` by a full sort.
  const std::vector<std::uint32_t>& Sorted(std::uint32_t sortType) { return Full().Of(sortType); }

 private:
  struct Known {
    std::uint32_t sortType;
    std::vector<std::uint32_t> held;
    std::vector<std::uint32_t> order;
  };

  // Applies the change to `order` (the index's entries with the track list's change applied, as
  // CarriedOrder gives them); false when the entries were not in the order before.
  bool Follow(std::uint32_t sortType, std::vector<std::uint32_t>& order) const {
    const std::size_t count = tracks_.size();
    switch (change_) {
      case ListChange::Added: {
        if (count == 0) return false;
        order.pop_back();  // the new last position, appended by CarriedOrder
        const auto before = tracks_.first(count - 1);
        if (order.size() != before.size() || !IsSortOrder(sortType, before, order, digits_)) {
          return false;
        }
        InsertIntoOrder(sortType, tracks_, order, static_cast<std::uint32_t>(count - 1), digits_);
        return true;
      }
      case ListChange::Removed:
        return order.size() == count && IsSortOrder(sortType, tracks_, order, digits_);
      case ListChange::None: {
        const auto at = std::find(order.begin(), order.end(), changed_);
        if (at == order.end() || count == 0) return false;
        order.erase(at);
        // Every other track, which kept its keys, in order; the changed one placed anew.
        if (order.size() + 1 != count ||
            std::find(order.begin(), order.end(), changed_) != order.end() ||
            !IsSortOrder(sortType, tracks_, order, digits_)) {
          return false;
        }
        InsertIntoOrder(sortType, tracks_, order, changed_, digits_);
        return true;
      }
    }
    return false;
  }

  SortOrders& Full() {
    if (!full_) full_.emplace(tracks_, digits_);
    return *full_;
  }

  std::span<const SortKeys> tracks_;
  DigitOrder digits_;
  ListChange change_;
  std::uint32_t changed_;
  std::deque<Known> known_;  // handed out by reference: never moved
  std::optional<SortOrders> full_;
};

void Rebuild(model::Database& database, ListChange change, std::uint32_t changed) {
  const Record* tracks = model::TrackList(database);
  if (tracks == nullptr) return;
  const TrackSortKeys trackKeys(tracks->children);
  const std::span<const SortKeys> keys = trackKeys.keys();
  const auto trackCount = static_cast<std::uint32_t>(keys.size());
  // Only a deletion changes the positions the carried entries hold.
  const std::uint32_t removedPosition = change == ListChange::Removed ? changed : 0;

  // Numbers compare as the database's own indexes (those of its first master playlist, the
  // removed track left out and a new one not yet in them) compare them.
  std::vector<HeldIndex> held;
  const auto masters = MasterPlaylists(database);
  if (!masters.empty()) {
    for (const Record& string : masters.front()->children) {
      if (string.kind != Kind::String || model::StringType(string) != mhod::kTypeSortIndex)
        continue;
      auto order = CarriedOrder(string, trackCount, change, removedPosition);
      if (change == ListChange::Added && !order.empty()) order.pop_back();
      held.push_back({U32Or0(string, mhod::kSortType), std::move(order)});
    }
  }
  const auto suspect = change == ListChange::None ? std::optional(changed) : std::nullopt;
  IndexOrders orders(keys, DigitsLike(keys, held, suspect), change, changed);
  for (Record* master : masters) {
    // Where the removed track stood in each index of an order this library does not know, as
    // its jump table needs it; and the new order of each index of a known one, for its jump
    // table.
    std::vector<std::pair<std::uint32_t, std::optional<std::uint32_t>>> removedPlaces;
    std::vector<std::pair<std::uint32_t, const std::vector<std::uint32_t>*>> newOrders;
    for (const Record& string : master->children) {
      if (string.kind != Kind::String || model::StringType(string) != mhod::kTypeSortIndex)
        continue;
      const std::uint32_t sortType = U32Or0(string, mhod::kSortType);
      if (IsKnownSortType(sortType)) {
        newOrders.emplace_back(sortType, &orders.For(string));
      } else if (change == ListChange::Removed) {
        removedPlaces.emplace_back(sortType, PlaceOf(string, removedPosition));
      }
    }
    std::size_t nextIndex = 0;
    for (Record& string : master->children) {
      if (string.kind != Kind::String) continue;
      const std::uint32_t type = model::StringType(string);
      if (type != mhod::kTypeSortIndex && type != mhod::kTypeJumpTable) continue;
      const std::uint32_t sortType = U32Or0(string, mhod::kSortType);
      if (!IsKnownSortType(sortType)) {
        // An order this library cannot compute: the index keeps its order and its jump table
        // its runs, with the track list's change applied.
        if (change == ListChange::None) continue;
        if (type == mhod::kTypeSortIndex) {
          string =
              RebuiltSortIndex(string, CarriedOrder(string, trackCount, change, removedPosition));
        } else {
          std::optional<std::uint32_t> place;
          for (const auto& [indexType, at] : removedPlaces) {
            if (indexType == sortType) place = at;
          }
          string = CarriedJumpTable(string, change == ListChange::Removed, place);
        }
        continue;
      }
      const std::vector<std::uint32_t>* order = nullptr;
      if (type == mhod::kTypeSortIndex) {
        order = newOrders[nextIndex++].second;
      } else {
        for (const auto& [indexType, indexOrder] : newOrders) {
          if (indexType == sortType && order == nullptr) order = indexOrder;
        }
        if (order == nullptr) order = &orders.Sorted(sortType);
      }
      Record rebuilt = type == mhod::kTypeSortIndex
                           ? RebuiltSortIndex(string, *order)
                           : RebuiltJumpTable(string, JumpEntries(sortType, keys, *order));
      // An index the change left as it was keeps its bytes where they lie.
      if (!(rebuilt.header == string.header)) string = std::move(rebuilt);
    }
  }
}

}  // namespace

void RebuildIndexes(model::Database& database, std::optional<std::uint32_t> removedPosition) {
  Rebuild(database, removedPosition ? ListChange::Removed : ListChange::Added,
          removedPosition.value_or(0));
}

void RebuildIndexesInPlace(model::Database& database, std::uint32_t changedPosition) {
  Rebuild(database, ListChange::None, changedPosition);
}

std::optional<AddedTrack> AddTrack(model::Database& database, const NewTrack& track,
                                   const RandomSource& random) {
  Record* tracks = model::TrackList(database);
  if (tracks == nullptr) return std::nullopt;

  std::uint32_t largest = 0;
  for (const Record& existing : tracks->children) {
    largest = std::max(largest, U32Or0(existing, mhit::kUniqueId));
  }
  if (largest >= kMaxTrackId) return std::nullopt;
  const std::uint32_t id = largest + 1;
  const auto databaseId = UniqueDatabaseId(*tracks, random);
  if (!databaseId) return std::nullopt;

  const std::uint32_t headerLength =
      tracks->children.empty() ? mhit::HeaderLengthForVersion(U32Or0(database.root, mhbd::kVersion))
                               : static_cast<std::uint32_t>(tracks->children.front().header.size());
  Record record = MakeTrack(headerLength, track, id, *databaseId);

  LinkLibraryItems(database, record, track, true, true);
  tracks->children.push_back(std::move(record));

  for (Record* master : MasterPlaylists(database)) {
    master->children.push_back(MakePlaylistItem(id, NextItemPosition(*master), track.addedTime));
  }
  RebuildIndexes(database, std::nullopt);
  return AddedTrack{static_cast<std::int32_t>(id), *databaseId};
}

std::optional<RemovedTrack> DeleteTrack(model::Database& database, std::int32_t trackId) {
  Record* tracks = model::TrackList(database);
  if (tracks == nullptr) return std::nullopt;
  const auto wanted = static_cast<std::uint32_t>(trackId);
  const auto found =
      std::find_if(tracks->children.begin(), tracks->children.end(),
                   [&](const Record& track) { return U32Or0(track, mhit::kUniqueId) == wanted; });
  if (found == tracks->children.end()) return std::nullopt;

  const auto position = static_cast<std::uint32_t>(found - tracks->children.begin());
  RemovedTrack removed;
  removed.location = model::ChildText(*found, mhod::kTypeLocation);
  const std::uint32_t albumId = U32Or0(*found, mhit::kAlbumId);
  const std::uint32_t artistId = U32Or0(*found, mhit::kArtistId);
  tracks->children.erase(found);

  for (Record* list : ListsTagged(database, mhlp::kTag)) {
    for (Record& playlist : list->children) {
      auto& children = playlist.children;
      children.erase(std::remove_if(children.begin(), children.end(),
                                    [&](const Record& child) {
                                      return child.kind == Kind::Item &&
                                             U32Or0(child, mhip::kTrackId) == wanted;
                                    }),
                     children.end());
    }
  }
  DropUnusedLibraryItems(database, albumId, artistId);
  RebuildIndexes(database, position);
  return removed;
}

}  // namespace halyard::itdb
