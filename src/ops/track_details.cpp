#include "ops/track_details.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "device/stored_location.h"
#include "itdb/byte_view.h"
#include "itdb/layout.h"

namespace halyard::ops {
namespace {

namespace tf = itdb::mhit;
using itdb::TrackText;
constexpr std::uint32_t kSampleRateShift = 16;
// Text string records say UTF-8 here in some databases; every other value is UTF-16LE.
constexpr std::uint32_t kEncodingUtf8 = 2;

// The texts fill the record from the title on: the numbers before them are all that needs
// zeroing first.
static_assert(offsetof(TrackDetails, devicePath) + sizeof(TrackDetails::devicePath) ==
              sizeof(TrackDetails));

// Writes a host's text field unit by unit: at most N - 1 units and the terminator, the rest of the
// field zeroed, and a cut text never ends between the halves of a surrogate pair (CopyCut's rule,
// without the whole text in hand first).
template <std::size_t N>
class FieldWriter {
 public:
  explicit FieldWriter(QoChar (&field)[N]) : field_(field) {}
  FieldWriter(const FieldWriter&) = delete;
  FieldWriter& operator=(const FieldWriter&) = delete;
  ~FieldWriter() {
    if (cut_ && length_ > 0 && field_[length_ - 1] >= 0xD800 && field_[length_ - 1] <= 0xDBFF) {
      --length_;  // the high half would lose its low half
    }
    std::fill(field_ + length_, field_ + N, QoChar{0});
  }

  // False once the field is full: the text is cut there.
  bool Put(char16_t unit) {
    if (length_ == N - 1) {
      cut_ = true;
      return false;
    }
    field_[length_++] = static_cast<QoChar>(unit);
    return true;
  }
  void Put(std::u16string_view units) {
    for (const char16_t unit : units) {
      if (!Put(unit)) return;
    }
  }

 private:
  QoChar* field_;
  std::size_t length_ = 0;
  bool cut_ = false;
};

// Feeds the text of a string record (UTF-16LE, or UTF-8 when its encoding field says so) to
// `put` unit by unit until it returns false; nothing for a record whose text does not lie inside
// it, or for none.
template <typename Put>
void EachUnit(itdb::Bytes string, Put&& put) {
  const itdb::ByteView view(string);
  const auto encoding = view.U32LE(itdb::mhod::kTextEncoding);
  const auto length = view.U32LE(itdb::mhod::kStringLength);
  if (!encoding || !length || !view.Contains(itdb::mhod::kText, *length)) return;
  if (*encoding == kEncodingUtf8) {
    const auto text = itdb::model::TextOf(string);
    for (const char16_t unit : text.value_or(u"")) {
      if (!put(unit)) return;
    }
    return;
  }
  const std::byte* at = string.data() + itdb::mhod::kText;
  for (std::size_t i = 0; i < *length / 2; ++i, at += 2) {
    const auto unit =
        static_cast<char16_t>(static_cast<unsigned>(at[0]) | static_cast<unsigned>(at[1]) << 8);
    if (!put(unit)) return;
  }
}

template <std::size_t N>
void CopyText(QoChar (&field)[N], itdb::Bytes string) {
  FieldWriter writer(field);
  EachUnit(string, [&](char16_t unit) { return writer.Put(unit); });
}

// device::ShownPathOfLocation, written unit by unit into the field: the root, then the location
// after its leading ':' (a location without one is taken whole) with each ':' as '\'; empty for
// an empty location.
template <std::size_t N>
void CopyDevicePath(QoChar (&field)[N], const DriveRoot& root, itdb::Bytes location) {
  FieldWriter writer(field);
  bool first = true;
  EachUnit(location, [&](char16_t unit) {
    if (first) {
      first = false;
      writer.Put(root.view());
      if (unit == device::kLocationSeparator) return true;
    }
    return writer.Put(device::PathUnitOf(unit));
  });
}

}  // namespace

void FillTrackDetails(const itdb::TrackView& track, const DriveRoot& root, TrackDetails& details) {
  const std::uint32_t structSize = details.structSize;
  std::memset(&details, 0, offsetof(TrackDetails, title));
  details.structSize = structSize;
  const itdb::ByteView header(track.header);
  const auto u32 = [&](std::size_t offset) { return header.U32LE(offset).value_or(0); };
  details.trackId = static_cast<std::int32_t>(u32(tf::kUniqueId));
  const auto dbIdLow = header.U32LE(tf::kDbId);
  const auto dbIdHigh = header.U32LE(tf::kDbId + 4);
  details.databaseId =
      dbIdLow && dbIdHigh ? static_cast<std::uint64_t>(*dbIdHigh) << 32 | *dbIdLow : 0;
  details.fileSize = static_cast<std::int32_t>(u32(tf::kFileSize));
  details.durationMs = u32(tf::kDurationMs);
  details.bitRate = u32(tf::kBitRate);
  details.sampleRate = u32(tf::kSampleRate) >> kSampleRateShift;
  details.mediaKind = u32(tf::kMediaType);
  details.fileType = u32(tf::kFileType);
  details.year = static_cast<std::int32_t>(u32(tf::kYear));
  details.trackNumber = static_cast<std::int32_t>(u32(tf::kTrackNumber));
  details.trackCount = static_cast<std::int32_t>(u32(tf::kTrackCount));
  details.discNumber = static_cast<std::int32_t>(u32(tf::kDiscNumber));
  details.discCount = static_cast<std::int32_t>(u32(tf::kDiscCount));
  details.playCount = u32(tf::kPlayCount);
  details.rating =
      tf::kRating < track.header.size() ? static_cast<std::uint8_t>(track.header[tf::kRating]) : 0;
  CopyText(details.title, track.Text(TrackText::Title));
  CopyText(details.artist, track.Text(TrackText::Artist));
  CopyText(details.albumArtist, track.Text(TrackText::AlbumArtist));
  CopyText(details.album, track.Text(TrackText::Album));
  CopyText(details.genre, track.Text(TrackText::Genre));
  CopyText(details.composer, track.Text(TrackText::Composer));
  CopyDevicePath(details.devicePath, root, track.Text(TrackText::Location));
}

void FillTrackDetails(const itdb::model::Record& track, const DriveRoot& root,
                      TrackDetails& details) {
  itdb::TrackView view{track.header.span()};
  for (const itdb::model::Record& string : track.children) {
    if (string.kind != itdb::model::Kind::String) continue;
    const std::uint32_t type = itdb::model::StringType(string);
    for (std::size_t i = 0; i < itdb::kTrackTextCount; ++i) {
      if (itdb::StringTypeOf(static_cast<TrackText>(i)) == type) view.texts[i] = string.header;
    }
  }
  FillTrackDetails(view, root, details);
}

}  // namespace halyard::ops
