// The tags of an MP4 file: the items of moov/udta/meta/ilst, and the audio track's media
// duration for the exact playing time.
//
// Unlike the inspection, this walks the box tree as it is: any order of boxes, 64-bit sizes,
// full and plain meta boxes. Every child is bounded by its parent, and each value read is bounded
// by its box and by what a record field can hold.
#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <string_view>

#include "media/big_endian.h"
#include "media/embedded_picture.h"
#include "media/mp4/box_header.h"
#include "media/tags/id3_genres.h"
#include "media/tags/tag_reading.h"
#include "media/tags/tag_text.h"
#include "text/four_cc.h"

namespace halyard::media {

namespace {

constexpr std::uint32_t kMoov = FourCc("moov", ByteOrder::BigEndian);
constexpr std::uint32_t kTrak = FourCc("trak", ByteOrder::BigEndian);
constexpr std::uint32_t kMdia = FourCc("mdia", ByteOrder::BigEndian);
constexpr std::uint32_t kMdhd = FourCc("mdhd", ByteOrder::BigEndian);
constexpr std::uint32_t kMvhd = FourCc("mvhd", ByteOrder::BigEndian);
constexpr std::uint32_t kEdts = FourCc("edts", ByteOrder::BigEndian);
constexpr std::uint32_t kElst = FourCc("elst", ByteOrder::BigEndian);
constexpr std::uint32_t kHdlr = FourCc("hdlr", ByteOrder::BigEndian);
constexpr std::uint32_t kMinf = FourCc("minf", ByteOrder::BigEndian);
constexpr std::uint32_t kStbl = FourCc("stbl", ByteOrder::BigEndian);
constexpr std::uint32_t kStsd = FourCc("stsd", ByteOrder::BigEndian);
constexpr std::uint32_t kSoun = FourCc("soun", ByteOrder::BigEndian);
constexpr std::uint32_t kUdta = FourCc("udta", ByteOrder::BigEndian);
constexpr std::uint32_t kMeta = FourCc("meta", ByteOrder::BigEndian);
constexpr std::uint32_t kIlst = FourCc("ilst", ByteOrder::BigEndian);
constexpr std::uint32_t kData = FourCc("data", ByteOrder::BigEndian);
constexpr std::uint32_t kMean = FourCc("mean", ByteOrder::BigEndian);
constexpr std::uint32_t kName = FourCc("name", ByteOrder::BigEndian);
constexpr std::uint32_t kFreeForm = FourCc("----", ByteOrder::BigEndian);

constexpr std::uint32_t ItemType(const char (&text)[4]) {
  return 0xA9u << 24 | static_cast<std::uint32_t>(static_cast<unsigned char>(text[0])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(text[1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(text[2]));
}

// The item types, '©' included.
constexpr std::uint32_t kTitle = ItemType("nam");
constexpr std::uint32_t kArtist = ItemType("ART");
constexpr std::uint32_t kAlbum = ItemType("alb");
constexpr std::uint32_t kGenreText = ItemType("gen");
constexpr std::uint32_t kComposer = ItemType("wrt");
constexpr std::uint32_t kComment = ItemType("cmt");
constexpr std::uint32_t kDay = ItemType("day");
constexpr std::uint32_t kAlbumArtist = FourCc("aART", ByteOrder::BigEndian);
constexpr std::uint32_t kGenreNumber = FourCc("gnre", ByteOrder::BigEndian);
constexpr std::uint32_t kTrackNumber = FourCc("trkn", ByteOrder::BigEndian);
constexpr std::uint32_t kDiscNumber = FourCc("disk", ByteOrder::BigEndian);
constexpr std::uint32_t kTempo = FourCc("tmpo", ByteOrder::BigEndian);
constexpr std::uint32_t kCompilation = FourCc("cpil", ByteOrder::BigEndian);
constexpr std::uint32_t kMediaType = FourCc("stik", ByteOrder::BigEndian);
constexpr std::uint32_t kSortTitle = FourCc("sonm", ByteOrder::BigEndian);
constexpr std::uint32_t kSortArtist = FourCc("soar", ByteOrder::BigEndian);
constexpr std::uint32_t kSortAlbum = FourCc("soal", ByteOrder::BigEndian);
constexpr std::uint32_t kCover = FourCc("covr", ByteOrder::BigEndian);

// data boxes: a type indicator (version byte, 24-bit type), a locale, then the value.
constexpr std::uint32_t kDataHeader = 8;
constexpr std::uint32_t kUtf16Type = 2;
// A text value longer than this holds more than a record field keeps.
constexpr std::uint32_t kLongestValue = 4 * kTagTextUnits + 4;
constexpr int kMostItems = 4096;

struct Box {
  std::uint64_t start = 0;
  std::uint64_t payload = 0;  // after the header
  std::uint64_t end = 0;
  std::uint32_t type = 0;
};

class BoxWalker {
 public:
  explicit BoxWalker(FileEx& file) : file_(file) {}

  // The box at `position` within `parentEnd`; a box that claims to run past its parent is cut
  // to it. Nothing when no whole header fits.
  std::optional<Box> At(std::uint64_t position, std::uint64_t parentEnd) {
    if (position + 8 > parentEnd || !file_.SeekTo(position)) return std::nullopt;
    const mp4::BoxHeader header = mp4::ReadBoxHeader(file_);
    if (!header.Complete() || position + header.headerSize > parentEnd) return std::nullopt;
    Box box;
    box.start = position;
    box.type = header.type;
    box.payload = position + header.headerSize;
    const std::uint64_t length = header.toEnd ? parentEnd - position : header.size;
    if (length < header.headerSize) return std::nullopt;
    box.end = length > parentEnd - position ? parentEnd : position + length;
    return box;
  }

  // The first child of `type` among the children from `first` to `parent.end`.
  std::optional<Box> Child(const Box& parent, std::uint32_t type, std::uint64_t first = 0) {
    std::uint64_t position = std::max(first, parent.payload);
    for (int count = 0; count < kMostItems; ++count) {
      const auto box = At(position, parent.end);
      if (!box) return std::nullopt;
      if (box->type == type) return box;
      position = box->end;
    }
    return std::nullopt;
  }

  // Up to `limit` bytes of the box's payload from `offset` on.
  std::vector<std::byte> Bytes(const Box& box, std::uint64_t offset, std::uint32_t limit) {
    const std::uint64_t from = box.payload + offset;
    if (from >= box.end || !file_.SeekTo(from)) return {};
    std::vector<std::byte> bytes(
        static_cast<std::size_t>(std::min<std::uint64_t>(limit, box.end - from)));
    // Only ever shortened: the read delivers at most what was asked for.
    const std::uint32_t delivered = file_.Read(bytes);
    bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(delivered), bytes.end());
    return bytes;
  }

  std::uint64_t Number(const Box& box, std::uint64_t offset, std::uint32_t width) {
    const auto bytes = Bytes(box, offset, width);
    if (bytes.size() != width) return 0;
    return BigEndian(bytes);
  }

 private:
  FileEx& file_;
};

struct Edit {
  std::uint64_t mediaStart = 0;  // media time scale units
  std::uint64_t duration = 0;    // movie time scale units
};

struct AudioTrack {
  std::uint64_t duration = 0;
  std::uint32_t timeScale = 0;
  std::uint32_t sampleRate = 0;
  std::optional<Edit> edit;
};

// The one edit that plays part of the media, as muxers write it to skip the encoder's priming
// samples and padding; nothing for an edit list that does more (several parts, none).
std::optional<Edit> ReadEdit(BoxWalker& walker, const Box& trak) {
  const auto edts = walker.Child(trak, kEdts);
  if (!edts) return std::nullopt;
  const auto elst = walker.Child(*edts, kElst);
  if (!elst) return std::nullopt;
  const bool wide = walker.Number(*elst, 0, 1) == 1;
  const std::uint32_t width = wide ? 8 : 4;
  const std::uint64_t count = walker.Number(*elst, 4, 4);
  const std::uint64_t empty = wide ? ~std::uint64_t{0} : 0xFFFFFFFFu;
  std::optional<Edit> edit;
  for (std::uint64_t i = 0; i < std::min<std::uint64_t>(count, 8); ++i) {
    const std::uint64_t at = 8 + i * (2 * width + 4);
    const std::uint64_t duration = walker.Number(*elst, at, width);
    const std::uint64_t mediaStart = walker.Number(*elst, at + width, width);
    if (mediaStart == empty) continue;  // a pause before the media starts
    // A duration of 0 (in fragmented files: all that follows) trims nothing.
    if (edit || duration == 0) return std::nullopt;
    edit = Edit{mediaStart, duration};
  }
  return edit;
}

// The media duration, time scale and sample rate of `trak` when its handler is "soun".
std::optional<AudioTrack> ReadAudioTrack(BoxWalker& walker, const Box& trak) {
  const auto mdia = walker.Child(trak, kMdia);
  if (!mdia) return std::nullopt;
  const auto hdlr = walker.Child(*mdia, kHdlr);
  if (!hdlr || walker.Number(*hdlr, 8, 4) != kSoun) return std::nullopt;
  const auto mdhd = walker.Child(*mdia, kMdhd);
  if (!mdhd) return std::nullopt;
  AudioTrack track;
  // Version 1 holds 64-bit times and duration, version 0 32-bit ones.
  if (walker.Number(*mdhd, 0, 1) == 1) {
    track.timeScale = static_cast<std::uint32_t>(walker.Number(*mdhd, 20, 4));
    track.duration = walker.Number(*mdhd, 24, 8);
  } else {
    track.timeScale = static_cast<std::uint32_t>(walker.Number(*mdhd, 12, 4));
    track.duration = walker.Number(*mdhd, 16, 4);
  }
  if (const auto minf = walker.Child(*mdia, kMinf)) {
    if (const auto stbl = walker.Child(*minf, kStbl)) {
      if (const auto stsd = walker.Child(*stbl, kStsd)) {
        // The first sample entry follows version, flags and entry count; its rate is 16.16.
        track.sampleRate = static_cast<std::uint32_t>(walker.Number(*stsd, 8 + 32, 2));
      }
    }
  }
  track.edit = ReadEdit(walker, trak);
  return track;
}

class ItemReader {
 public:
  ItemReader(BoxWalker& walker, Tags& tags) : walker_(walker), tags_(tags) {}

  void Items(const Box& ilst) {
    std::uint64_t position = ilst.payload;
    for (int count = 0; count < kMostItems; ++count) {
      const auto item = walker_.At(position, ilst.end);
      if (!item) break;
      Item(*item);
      position = item->end;
    }
    // A genre text, wherever it stands, wins over the numbered genre.
    if (tags_.genre.empty()) tags_.genre = genreNumber_;
  }

 private:
  struct Value {
    std::uint32_t type = 0;
    std::vector<std::byte> bytes;
  };

  std::optional<Value> DataOf(const Box& item) {
    const auto data = walker_.Child(item, kData);
    if (!data) return std::nullopt;
    Value value;
    value.type = static_cast<std::uint32_t>(walker_.Number(*data, 0, 4) & 0xFFFFFFu);
    value.bytes = walker_.Bytes(*data, kDataHeader, kLongestValue);
    return value;
  }

  static std::u16string TextOf(const Value& value) {
    return DecodeText(value.type == kUtf16Type ? TextEncoding::Utf16Be : TextEncoding::Utf8,
                      value.bytes);
  }

  static std::uint64_t IntegerOf(const Value& value) {
    return BigEndian(std::span(value.bytes).first(std::min<std::size_t>(value.bytes.size(), 8)));
  }

  // trkn and disk: 16-bit number and count after two bytes of zero.
  static std::optional<std::int32_t> PairPart(const Value& value, std::size_t offset) {
    if (value.bytes.size() < offset + 2) return std::nullopt;
    return static_cast<std::int32_t>(BigEndian(std::span(value.bytes).subspan(offset, 2)));
  }

  bool First(std::uint32_t type) {
    if (std::find(seen_.begin(), seen_.begin() + seenCount_, type) != seen_.begin() + seenCount_) {
      return false;
    }
    if (seenCount_ < seen_.size()) seen_[seenCount_++] = type;
    return true;
  }

  void Text(std::u16string& field, const Box& item) {
    if (const auto value = DataOf(item)) field = TextOf(*value);
  }

  void Item(const Box& item) {
    if (item.type == kFreeForm) {
      FreeForm(item);
      return;
    }
    if (!First(item.type)) return;
    switch (item.type) {
      case kTitle:
        return Text(tags_.title, item);
      case kArtist:
        return Text(tags_.artist, item);
      case kAlbumArtist:
        return Text(tags_.albumArtist, item);
      case kAlbum:
        return Text(tags_.album, item);
      case kGenreText:
        return Text(tags_.genre, item);
      case kComposer:
        return Text(tags_.composer, item);
      case kComment:
        return Text(tags_.comment, item);
      case kSortTitle:
        return Text(tags_.sortTitle, item);
      case kSortArtist:
        return Text(tags_.sortArtist, item);
      case kSortAlbum:
        return Text(tags_.sortAlbum, item);
      default:
        break;
    }
    const auto value = DataOf(item);
    if (!value) return;
    switch (item.type) {
      case kDay:
        tags_.year = LeadingNumber(TextOf(*value));
        break;
      case kGenreNumber:
        // One more than the ID3v1 number.
        if (const auto number = PairPart(*value, 0); number && *number > 0) {
          genreNumber_ = std::u16string(Id3GenreName(static_cast<std::uint32_t>(*number - 1)));
        }
        break;
      case kTrackNumber:
        tags_.trackNumber = PairPart(*value, 2);
        tags_.trackCount = PairPart(*value, 4);
        break;
      case kDiscNumber:
        tags_.discNumber = PairPart(*value, 2);
        tags_.discCount = PairPart(*value, 4);
        break;
      case kTempo:
        if (!value->bytes.empty()) tags_.bpm = static_cast<std::int32_t>(IntegerOf(*value));
        break;
      case kCompilation:
        if (!value->bytes.empty()) tags_.compilation = IntegerOf(*value) != 0 ? 1u : 0u;
        break;
      case kMediaType:
        if (!value->bytes.empty()) tags_.mediaType = static_cast<std::uint32_t>(IntegerOf(*value));
        break;
      default:
        break;
    }
  }

  // "----": a mean and a name say what the data is; iTunSMPB holds the encoder's delay and
  // padding.
  void FreeForm(const Box& item) {
    const auto name = walker_.Child(item, kName);
    if (!name) return;
    const auto text = walker_.Bytes(*name, 4, 16);
    const std::string_view wanted = "iTunSMPB";
    if (text.size() != wanted.size() ||
        !std::equal(text.begin(), text.end(), wanted.begin(),
                    [](std::byte b, char c) { return b == static_cast<std::byte>(c); })) {
      return;
    }
    if (!walker_.Child(item, kMean) || tags_.encoderDelay) return;
    const auto value = DataOf(item);
    if (!value) return;
    if (const auto gapless = ParseGaplessInfo(TextOf(*value))) {
      tags_.encoderDelay = gapless->delay;
      tags_.encoderPadding = gapless->padding;
    }
  }

  BoxWalker& walker_;
  Tags& tags_;
  std::array<std::uint32_t, 64> seen_{};
  std::size_t seenCount_ = 0;
  std::u16string genreNumber_;
};

// The ilst of a meta box, which is a full box in the layout the desktop software writes and a
// plain one in some files of the older movie format.
std::optional<Box> IlstOf(BoxWalker& walker, const Box& meta) {
  const std::uint64_t children = walker.Number(meta, 0, 4) == 0 ? meta.payload + 4 : meta.payload;
  return walker.Child(meta, kIlst, children);
}

constexpr std::uint64_t kMaxTrim = std::numeric_limits<std::uint32_t>::max();

// value * numerator / denominator (denominator not 0); none when the product leaves 64 bits,
// as a crafted file's times can make it.
std::optional<std::uint64_t> Scaled(std::uint64_t value, std::uint64_t numerator,
                                    std::uint64_t denominator) {
  if (numerator != 0 && value > std::numeric_limits<std::uint64_t>::max() / numerator) {
    return std::nullopt;
  }
  return value * numerator / denominator;
}

std::uint64_t MovieTimeScale(BoxWalker& walker, const Box& moov) {
  const auto mvhd = walker.Child(moov, kMvhd);
  if (!mvhd) return 0;
  return walker.Number(*mvhd, walker.Number(*mvhd, 0, 1) == 1 ? 20 : 12, 4);
}

// The item list of the file's moov/udta/meta.
std::optional<Box> ItemList(BoxWalker& walker, std::uint32_t fileSize) {
  Box top;
  top.end = fileSize;
  const auto moov = walker.Child(top, kMoov);
  if (!moov) return std::nullopt;
  const auto udta = walker.Child(*moov, kUdta);
  if (!udta) return std::nullopt;
  const auto meta = walker.Child(*udta, kMeta);
  if (!meta) return std::nullopt;
  return IlstOf(walker, *meta);
}

}  // namespace

std::optional<EmbeddedPicture> ReadMp4Picture(FileEx& file, std::size_t limit) {
  const std::uint32_t fileSize = file.Size();
  if (fileSize == 0 || fileSize == 0xFFFFFFFFu) return std::nullopt;
  BoxWalker walker(file);
  const auto ilst = ItemList(walker, fileSize);
  if (!ilst) return std::nullopt;
  const auto cover = walker.Child(*ilst, kCover);
  if (!cover) return std::nullopt;
  // Each data box of the item is one picture, the type indicator saying whether JPEG, PNG or
  // BMP; the picture's own bytes say it too, and those are what the decoder goes by.
  const auto data = walker.Child(*cover, kData);
  if (!data || data->end - data->payload < kDataHeader) return std::nullopt;
  EmbeddedPicture picture;
  picture.size = data->end - data->payload - kDataHeader;
  if (picture.size <= limit) {
    picture.bytes = walker.Bytes(*data, kDataHeader, static_cast<std::uint32_t>(picture.size));
    picture.size = picture.bytes.size();
  }
  return picture;
}

TagReading ReadMp4Tags(FileEx& file) {
  TagReading reading;
  const std::uint32_t fileSize = file.Size();
  if (fileSize == 0 || fileSize == 0xFFFFFFFFu) return reading;
  BoxWalker walker(file);
  Box top;
  top.end = fileSize;
  const auto moov = walker.Child(top, kMoov);
  if (!moov) return reading;

  ItemReader items(walker, reading.tags);
  if (const auto udta = walker.Child(*moov, kUdta)) {
    if (const auto meta = walker.Child(*udta, kMeta)) {
      if (const auto ilst = IlstOf(walker, *meta)) items.Items(*ilst);
    }
  }

  std::optional<AudioTrack> audio;
  for (auto trak = walker.Child(*moov, kTrak); trak && !audio;
       trak = walker.Child(*moov, kTrak, trak->end)) {
    audio = ReadAudioTrack(walker, *trak);
  }
  if (audio && audio->timeScale != 0) {
    std::uint64_t units = audio->duration;
    // The trims count samples; the duration counts units of the media time scale.
    const std::uint64_t rate = audio->sampleRate != 0 ? audio->sampleRate : audio->timeScale;
    // Without iTunSMPB, an edit that plays part of the media states the trims instead.
    Tags& tags = reading.tags;
    const std::uint64_t movieTimeScale = MovieTimeScale(walker, *moov);
    if (!tags.encoderDelay && audio->edit && movieTimeScale != 0) {
      const std::uint64_t start = audio->edit->mediaStart;
      // Muxers round the edit's duration in the movie's coarser time scale, up as often as not.
      const auto shown = Scaled(audio->edit->duration, audio->timeScale, movieTimeScale);
      if (start <= units && shown) {
        const std::uint64_t played = std::min(*shown, units - start);
        const auto delay = Scaled(start, rate, audio->timeScale);
        const auto padding = Scaled(units - start - played, rate, audio->timeScale);
        // Trims the fields cannot hold are no muxer's: such an edit is passed over.
        if (delay && padding && *delay <= kMaxTrim && *padding <= kMaxTrim) {
          tags.encoderDelay = static_cast<std::uint32_t>(*delay);
          tags.encoderPadding = static_cast<std::uint32_t>(*padding);
        }
      }
    }
    const auto trims = Scaled(std::uint64_t{reading.tags.encoderDelay.value_or(0)} +
                                  reading.tags.encoderPadding.value_or(0),
                              audio->timeScale, rate);
    if (trims && *trims < units) units -= *trims;
    reading.durationMs = RoundedMs(units, audio->timeScale);
  }
  return reading;
}

}  // namespace halyard::media
