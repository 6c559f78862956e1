#include "itdb/track_listing.h"

#include <algorithm>

#include "device/stored_location.h"
#include "itdb/database.h"
#include "itdb/layout.h"
#include "itdb/record_walk.h"

namespace halyard::itdb {
namespace {

// A TrackEntry text: at most 255 units and the terminator. Text beyond that is cut off.
using EntryText = FixedString<256>;

void AppendCut(EntryText& text, std::u16string_view more) {
  const std::size_t room = EntryText::kCapacity - text.size();
  (void)text.Append(more.substr(0, room));
}

// The extension the listing shows for a file type code; empty for codes it does not know.
std::u16string_view ExtensionOf(std::uint32_t fileType) {
  switch (fileType) {
    case file_type::kMp3:
      return u".mp3";
    case file_type::kMp4:
      return u".mp4";
    case file_type::kM4a:
      return u".m4a";
    case file_type::kM4v:
      return u".m4v";
    default:
      return {};
  }
}

// What one track record yields for its TrackEntry.
struct TrackTexts {
  EntryText title;
  EntryText path;
  bool hasLocation = false;
  bool titleCut = false;  // the title alone filled the field: no room for the extension
};

// The string extraction: a title record (type 1) sets the title, a location record (type 2)
// sets the path as the drive root followed by the location with its leading ':' dropped and the
// others turned into '\'. Other types are ignored; a later record of a type replaces an earlier
// one. False when a text record's text does not lie inside it.
bool ExtractString(const ByteView& string, const DriveRoot& root, TrackTexts& texts) {
  const auto type = string.U32LE(mhod::kStringType);
  if (!type) return false;
  if (*type != mhod::kTypeTitle && *type != mhod::kTypeLocation) return true;
  const auto length = string.U32LE(mhod::kStringLength);
  if (!length || !string.Contains(mhod::kText, *length)) return false;
  const std::size_t units = *length / 2;

  EntryText& text = *type == mhod::kTypeTitle ? texts.title : texts.path;
  text.Clear();
  std::size_t first = 0;
  if (*type == mhod::kTypeLocation) {
    texts.hasLocation = true;
    AppendCut(text, root.view());
    first = 1;
  }
  std::size_t i = first;
  for (; i < units && text.size() < EntryText::kCapacity; ++i) {
    char16_t unit = static_cast<char16_t>(*string.U16LE(mhod::kText + 2 * i));
    if (*type == mhod::kTypeLocation) unit = device::PathUnitOf(unit);
    (void)text.Append(unit);
  }
  // A cut between the two halves of a surrogate pair drops the first half too: the host gets
  // whole characters, as the add operation's TrackEntry gives them.
  const bool cut = i < units;
  if (cut && !text.empty() && text.view().back() >= 0xD800 && text.view().back() <= 0xDBFF) {
    text.Truncate(text.size() - 1);
  }
  if (*type == mhod::kTypeTitle) texts.titleCut = cut;
  return true;
}

void CopyText(const EntryText& text, QoChar* field) {
  std::copy(text.view().begin(), text.view().end(), field);
  field[text.size()] = 0;
}

// Walks the track records of the track list in order, one at a time, with the records' reader
// (record_walk.h). A track's string records lie inside it; the next track starts where its last
// string record ends (or where the track ends when it has none), as this listing has always read
// them.
class TrackWalk {
 public:
  using Track = model::walk::Reader::Found;

  explicit TrackWalk(const TrackList& list)
      : dataSet_(list.dataSet.bytes), offset_(list.header.end() - list.dataSet.start()) {}

  // The next track record; none when it cannot be walked inside the track list.
  std::optional<Track> Next() {
    model::walk::Reader tracks(dataSet_, offset_);
    auto track = tracks.Next(mhit::kTag, mhit::kMinHeader);
    if (track) offset_ = tracks.offset();
    return track;
  }

  // Visits the track's string records; `visit` returns false to fail the walk. Moves the walk
  // on to the end of the last string record visited.
  template <typename Visit>
  bool Strings(const Track& track, Visit&& visit) {
    const auto count = track.view.I32LE(mhit::kStringCount);
    if (!count || *count < 0) return false;
    model::walk::Reader strings(track.view, track.headerLength);
    for (std::int32_t i = 0; i < *count; ++i) {
      const auto string = strings.NextString();
      if (!string || !visit(*string)) return false;
    }
    if (*count > 0) offset_ = track.view.origin() + strings.offset() - dataSet_.origin();
    return true;
  }

 private:
  ByteView dataSet_;
  std::size_t offset_;
};

std::optional<TrackList> FindTrackList(std::span<const std::byte> image) {
  const ByteView view(image);
  const auto header = ReadDatabaseHeader(view);
  if (!header) return std::nullopt;
  return LocateTrackList(view, *header);
}

bool FillEntry(TrackWalk& walk, const TrackWalk::Track& track, const DriveRoot& root,
               MediaFileSize sizeOf, TrackEntry& entry) {
  const auto uniqueId = track.view.I32LE(mhit::kUniqueId);
  const auto fileType = track.view.U32LE(mhit::kFileType);
  if (!uniqueId || !fileType) return false;
  entry.trackId = *uniqueId;

  TrackTexts texts;
  if (!walk.Strings(track,
                    [&](const ByteView& string) { return ExtractString(string, root, texts); })) {
    return false;
  }
  if (!texts.titleCut) AppendCut(texts.title, ExtensionOf(*fileType));
  CopyText(texts.title, entry.fileName);
  CopyText(texts.path, entry.devicePath);
  entry.fileSize = texts.hasLocation ? sizeOf(texts.path.c_str()) : 0;
  return true;
}

}  // namespace

std::optional<std::int32_t> CountTracks(std::span<const std::byte> image) {
  const auto list = FindTrackList(image);
  if (!list) return std::nullopt;
  TrackWalk walk(*list);
  for (std::int32_t i = 0; i < list->header.count; ++i) {
    const auto track = walk.Next();
    if (!track || !walk.Strings(*track, [](const ByteView&) { return true; })) return std::nullopt;
  }
  return list->header.count;
}

std::optional<std::int32_t> ListTracks(std::span<const std::byte> image, const DriveRoot& root,
                                       TrackEntry* entries, std::int32_t maxCount,
                                       MediaFileSize sizeOf) {
  const auto list = FindTrackList(image);
  if (!list) return std::nullopt;
  const std::int32_t count = std::min(maxCount, list->header.count);
  TrackWalk walk(*list);
  for (std::int32_t i = 0; i < count; ++i) {
    const auto track = walk.Next();
    if (!track || !FillEntry(walk, *track, root, sizeOf, entries[i])) return std::nullopt;
  }
  return count;
}

}  // namespace halyard::itdb
