#include "media/tags/id3v2.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "media/big_endian.h"
#include "media/tags/id3_genres.h"
#include "media/tags/tag_text.h"

namespace halyard::media {

namespace {

constexpr std::uint8_t kUnsynchronised = 0x80;
constexpr std::uint8_t kExtendedHeader = 0x40;  // 2.3 and 2.4
constexpr std::uint8_t kCompressedTag = 0x40;   // 2.2: a scheme nobody defined
constexpr std::uint8_t kHasFooter = 0x10;       // 2.4

// Second flag byte of a 2.3 frame header.
constexpr std::uint8_t kV3Compressed = 0x80;
constexpr std::uint8_t kV3Encrypted = 0x40;
constexpr std::uint8_t kV3Grouped = 0x20;
// Second flag byte of a 2.4 frame header.
constexpr std::uint8_t kV4Grouped = 0x40;
constexpr std::uint8_t kV4Compressed = 0x08;
constexpr std::uint8_t kV4Encrypted = 0x04;
constexpr std::uint8_t kV4Unsynchronised = 0x02;
constexpr std::uint8_t kV4DataLength = 0x01;

using Span = std::span<const std::byte>;

std::uint32_t SynchSafe(std::uint32_t field) {
  return (field >> 24 & 0x7Fu) << 21 | (field >> 16 & 0x7Fu) << 14 | (field >> 8 & 0x7Fu) << 7 |
         (field & 0x7Fu);
}

// Undoes unsynchronisation: every 0xFF 0x00 pair loses its 0x00.
std::vector<std::byte> Resynchronise(Span bytes) {
  std::vector<std::byte> out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    out.push_back(bytes[i]);
    if (bytes[i] == std::byte{0xFF} && i + 1 < bytes.size() && bytes[i + 1] == std::byte{0}) ++i;
  }
  return out;
}

enum class Kind : std::uint8_t {
  Title,
  Artist,
  AlbumArtist,
  Album,
  Genre,
  Composer,
  Comment,
  Year,  // TYER, TYE
  Date,  // TDRC
  Track,
  Disc,
  Bpm,
  Compilation,
  SortTitle,
  SortArtist,
  SortAlbum,
  Count,
};

struct FrameName {
  std::string_view id;
  Kind kind;
};

constexpr FrameName kV22Frames[] = {
    {"TT2", Kind::Title},     {"TP1", Kind::Artist},     {"TP2", Kind::AlbumArtist},
    {"TAL", Kind::Album},     {"TCO", Kind::Genre},      {"TCM", Kind::Composer},
    {"COM", Kind::Comment},   {"TYE", Kind::Year},       {"TRK", Kind::Track},
    {"TPA", Kind::Disc},      {"TBP", Kind::Bpm},        {"TCP", Kind::Compilation},
    {"TST", Kind::SortTitle}, {"TSP", Kind::SortArtist}, {"TSA", Kind::SortAlbum},
};

// 2.3 and 2.4 alike: each version's year frame is taken in the other too, and the sort frames
// that 2.3 writers used before 2.4 named them (XSOT, XSOP, XSOA).
constexpr FrameName kV23Frames[] = {
    {"TIT2", Kind::Title},       {"TPE1", Kind::Artist},    {"TPE2", Kind::AlbumArtist},
    {"TALB", Kind::Album},       {"TCON", Kind::Genre},     {"TCOM", Kind::Composer},
    {"COMM", Kind::Comment},     {"TYER", Kind::Year},      {"TDRC", Kind::Date},
    {"TRCK", Kind::Track},       {"TPOS", Kind::Disc},      {"TBPM", Kind::Bpm},
    {"TCMP", Kind::Compilation}, {"TSOT", Kind::SortTitle}, {"TSOP", Kind::SortArtist},
    {"TSOA", Kind::SortAlbum},   {"XSOT", Kind::SortTitle}, {"XSOP", Kind::SortArtist},
    {"XSOA", Kind::SortAlbum},
};

bool IsFrameIdCharacter(std::byte b) {
  const auto c = static_cast<char>(b);
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool IsLowerCase(std::byte b) {
  const auto c = static_cast<char>(b);
  return c >= 'a' && c <= 'z';
}

bool IsFrameId(Span bytes, std::size_t length) {
  return bytes.size() >= length &&
         std::all_of(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length),
                     IsFrameIdCharacter);
}

// Some writers use lower-case letters in frame ids too. Such a frame names nothing the reader
// takes, but the walk steps over it to the frames after it.
bool IsLooseFrameId(Span bytes, std::size_t length) {
  return bytes.size() >= length &&
         std::all_of(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length),
                     [](std::byte b) { return IsFrameIdCharacter(b) || IsLowerCase(b); });
}

std::optional<Kind> KindOf(Span id, std::uint8_t version) {
  const std::string_view name(reinterpret_cast<const char*>(id.data()), id.size());
  if (version == 2) {
    for (const auto& frame : kV22Frames) {
      if (frame.id == name) return frame.kind;
    }
  } else {
    for (const auto& frame : kV23Frames) {
      if (frame.id == name) return frame.kind;
    }
  }
  return std::nullopt;
}

std::optional<TextEncoding> EncodingOf(std::byte b) {
  if (static_cast<std::uint8_t>(b) > 3) return std::nullopt;
  return static_cast<TextEncoding>(b);
}

// The first value of a text frame that is not empty (2.4 separates values with terminators).
std::optional<std::u16string> TextValue(Span data) {
  if (data.empty()) return std::nullopt;
  const auto encoding = EncodingOf(data[0]);
  if (!encoding) return std::nullopt;
  Span rest = data.subspan(1);
  std::u16string value = DecodeText(*encoding, rest);
  // A handful of values is all a frame reasonably separates; the bound keeps a frame of empty
  // values from costing more than one pass.
  for (int values = 1; value.empty() && values < 16; ++values) {
    rest = AfterTerminator(*encoding, rest);
    if (rest.empty()) break;
    value = DecodeText(*encoding, rest);
  }
  return value;
}

// A genre text: "(n)" references to the numbered list, with or without a refinement after
// them, "((" for a text that starts with "(", a bare number as 2.4 writes it, RX and CR.
std::u16string GenreText(std::u16string_view text) {
  auto named = [](std::u16string_view token) -> std::u16string {
    if (token == u"RX") return u"Remix";
    if (token == u"CR") return u"Cover";
    if (token.empty() || token.size() > 3) return {};
    for (const char16_t c : token) {
      if (c < u'0' || c > u'9') return {};
    }
    const auto number = LeadingNumber(token);
    return number ? std::u16string(Id3GenreName(static_cast<std::uint32_t>(*number))) : u"";
  };
  if (text.starts_with(u"((")) return std::u16string(text.substr(1));
  if (text.starts_with(u"(")) {
    const std::size_t close = text.find(u')');
    if (close != std::u16string_view::npos) {
      std::u16string name = named(text.substr(1, close - 1));
      if (!name.empty()) return name;
      // An unknown reference: what follows the references is the genre.
      std::size_t end = close + 1;
      while (end < text.size() && text[end] == u'(') {
        const std::size_t next = text.find(u')', end);
        if (next == std::u16string_view::npos) break;
        end = next + 1;
      }
      if (end < text.size()) return std::u16string(text.substr(end));
    }
    return std::u16string(text);
  }
  std::u16string name = named(text);
  return name.empty() ? std::u16string(text) : name;
}

class FrameReader {
 public:
  FrameReader(std::uint8_t version, Tags& tags) : version_(version), tags_(tags) {}

  void Frame(Span id, Span data) {
    const auto kind = KindOf(id, id.size() == 3 ? 2 : version_);
    if (!kind) return;
    if (*kind == Kind::Comment) {
      Comment(data);
      return;
    }
    auto& seen = seen_[static_cast<std::size_t>(*kind)];
    if (seen) return;
    const auto value = TextValue(data);
    if (!value) return;
    seen = true;
    Text(*kind, *value);
  }

  void Finish() {
    if (date_) {
      tags_.year = date_;
    } else if (year_) {
      tags_.year = year_;
    }
    tags_.comment = haveComment_ ? comment_ : otherComment_;
  }

 private:
  void Text(Kind kind, const std::u16string& value) {
    switch (kind) {
      case Kind::Title:
        tags_.title = value;
        break;
      case Kind::Artist:
        tags_.artist = value;
        break;
      case Kind::AlbumArtist:
        tags_.albumArtist = value;
        break;
      case Kind::Album:
        tags_.album = value;
        break;
      case Kind::Genre:
        tags_.genre = CutText(GenreText(value));
        break;
      case Kind::Composer:
        tags_.composer = value;
        break;
      case Kind::Year:
        year_ = LeadingNumber(value);
        break;
      case Kind::Date:
        date_ = LeadingNumber(value);
        break;
      case Kind::Track: {
        const auto pair = ParseNumberPair(value);
        tags_.trackNumber = pair.number;
        tags_.trackCount = pair.count;
        break;
      }
      case Kind::Disc: {
        const auto pair = ParseNumberPair(value);
        tags_.discNumber = pair.number;
        tags_.discCount = pair.count;
        break;
      }
      case Kind::Bpm:
        tags_.bpm = LeadingNumber(value);
        break;
      case Kind::Compilation:
        if (const auto flag = LeadingNumber(value)) tags_.compilation = *flag != 0 ? 1u : 0u;
        break;
      case Kind::SortTitle:
        tags_.sortTitle = value;
        break;
      case Kind::SortArtist:
        tags_.sortArtist = value;
        break;
      case Kind::SortAlbum:
        tags_.sortAlbum = value;
        break;
      case Kind::Comment:
      case Kind::Count:
        break;
    }
  }

  // Encoding, a 3-byte language, a terminated description, the text. The comment is the first
  // one without a description; the first with one stands in only when there is none, and the
  // private ones desktop players keep there (iTunNORM and the like) never do. iTunSMPB holds the
  // encoder's delay and padding.
  void Comment(Span data) {
    if (data.size() < 4) return;
    const auto encoding = EncodingOf(data[0]);
    if (!encoding) return;
    const Span described = data.subspan(4);
    const std::u16string description = DecodeText(*encoding, described);
    const Span text = AfterTerminator(*encoding, described);
    if (description.empty()) {
      if (!haveComment_) {
        comment_ = DecodeText(*encoding, text);
        haveComment_ = true;
      }
      return;
    }
    if (description == u"iTunSMPB") {
      const auto gapless = ParseGaplessInfo(DecodeText(*encoding, text));
      if (gapless && !tags_.encoderDelay) {
        tags_.encoderDelay = gapless->delay;
        tags_.encoderPadding = gapless->padding;
      }
      return;
    }
    if (description.starts_with(u"iTun") || haveOtherComment_) return;
    otherComment_ = DecodeText(*encoding, text);
    haveOtherComment_ = true;
  }

  std::uint8_t version_;
  Tags& tags_;
  std::array<bool, static_cast<std::size_t>(Kind::Count)> seen_{};
  std::optional<std::int32_t> year_;
  std::optional<std::int32_t> date_;
  std::u16string comment_;
  bool haveComment_ = false;
  std::u16string otherComment_;
  bool haveOtherComment_ = false;
};

// Where the next frame would start, for telling a 2.4 frame's size apart from a plain one: a
// frame, the padding or the end of the frames.
bool FrameCanStartAt(Span frames, std::uint64_t position) {
  if (position == frames.size()) return true;
  if (position > frames.size()) return false;
  const Span rest = frames.subspan(static_cast<std::size_t>(position));
  return rest[0] == std::byte{0} || IsFrameId(rest, 4);
}

// The frame of a picture: APIC, or PIC in 2.2, whose 3-letter image format stands where 2.3
// has a terminated MIME type.
class PictureReader {
 public:
  explicit PictureReader(std::size_t limit) : limit_(limit) {}

  void Frame(Span id, Span data) {
    if (front_) return;
    const bool old = id.size() == 3;
    if (!Named(id, old ? std::string_view("PIC") : std::string_view("APIC"))) return;
    if (data.empty()) return;
    const auto encoding = EncodingOf(data[0]);
    if (!encoding) return;
    Span rest = data.subspan(1);
    if (old) {
      if (rest.size() < 3) return;
      rest = rest.subspan(3);
    } else {
      rest = AfterTerminator(TextEncoding::Latin1, rest);
    }
    if (rest.empty()) return;
    const auto type = static_cast<std::uint8_t>(rest[0]);
    const Span image = AfterTerminator(*encoding, rest.subspan(1));
    if (image.empty()) return;
    if (type == kFrontCover) {
      front_ = true;
    } else if (found_) {
      return;
    }
    found_ = true;
    picture_.size = image.size();
    picture_.bytes.clear();
    if (image.size() <= limit_) picture_.bytes.assign(image.begin(), image.end());
  }

  std::optional<EmbeddedPicture> Take() {
    if (!found_) return std::nullopt;
    return std::move(picture_);
  }

 private:
  static constexpr std::uint8_t kFrontCover = 3;

  static bool Named(Span id, std::string_view name) {
    return id.size() == name.size() &&
           std::equal(id.begin(), id.end(), name.begin(),
                      [](std::byte b, char c) { return b == static_cast<std::byte>(c); });
  }

  std::size_t limit_;
  // Not an optional: GCC 12, optimising, takes an optional's vector for uninitialised here.
  EmbeddedPicture picture_;
  bool found_ = false;
  bool front_ = false;
};

template <typename Reader>
void ReadFrames(Span frames, std::uint8_t version, bool unsynchronised, Reader& reader) {
  const std::size_t idLength = version == 2 ? 3 : 4;
  const std::size_t headerLength = version == 2 ? 6 : 10;
  std::size_t position = 0;
  while (position + headerLength <= frames.size()) {
    const Span header = frames.subspan(position, headerLength);
    // Some writers (one desktop player among them) name 2.3 frames by their 2.2 names, with a
    // zero byte fourth.
    const bool oldName = version > 2 && header[3] == std::byte{0} && IsFrameId(header, 3);
    if (!oldName && !IsLooseFrameId(header, idLength)) break;  // padding, or the frames end
    std::uint32_t size = 0;
    std::uint8_t flags = 0;
    if (version == 2) {
      size = static_cast<std::uint32_t>(BigEndian(header.subspan(3, 3)));
    } else {
      size = BigEndian32(header.subspan(4, 4));
      flags = static_cast<std::uint8_t>(header[9]);
      // 2.4 sizes are synch-safe, but some writers put plain sizes there: the plain reading is
      // taken when the synch-safe one cannot be right (a high bit set) or leads nowhere while
      // the plain one leads to a frame.
      if (version == 4 && (size & 0x80808080u) == 0) {
        const std::uint32_t synchSafe = SynchSafe(size);
        const std::uint64_t start = position + headerLength;
        if (FrameCanStartAt(frames, start + synchSafe) || !FrameCanStartAt(frames, start + size)) {
          size = synchSafe;
        }
      }
    }
    const std::size_t start = position + headerLength;
    // A frame that runs past the tag gives what the tag holds of it and is the last one.
    const bool cut = size > frames.size() - start;
    const std::size_t end = cut ? frames.size() : start + size;
    Span data = frames.subspan(start, end - start);
    position = cut ? frames.size() : end;

    bool skip = false;
    bool frameUnsynchronised = false;
    if (version == 3) {
      skip = (flags & (kV3Compressed | kV3Encrypted)) != 0;
      if ((flags & kV3Grouped) != 0) data = data.subspan(std::min<std::size_t>(1, data.size()));
    } else if (version == 4) {
      skip = (flags & (kV4Compressed | kV4Encrypted)) != 0;
      std::size_t extra = 0;
      if ((flags & kV4Grouped) != 0) extra += 1;
      if ((flags & kV4DataLength) != 0) extra += 4;
      data = data.subspan(std::min(extra, data.size()));
      frameUnsynchronised = unsynchronised || (flags & kV4Unsynchronised) != 0;
    }
    if (skip) continue;
    const Span id = header.first(oldName ? 3 : idLength);
    if (frameUnsynchronised) {
      const std::vector<std::byte> plain = Resynchronise(data);
      reader.Frame(id, plain);
    } else {
      reader.Frame(id, data);
    }
  }
}

}  // namespace

std::uint32_t Id3v2Header::TotalSize() const {
  const std::uint32_t footer = version == 4 && (flags & kHasFooter) != 0 ? kId3v2HeaderSize : 0;
  return static_cast<std::uint32_t>(kId3v2HeaderSize) + size + footer;
}

std::optional<Id3v2Header> ParseId3v2Header(std::span<const std::byte, kId3v2HeaderSize> bytes,
                                            bool footer) {
  const char* const marker = footer ? "3DI" : "ID3";
  for (std::size_t i = 0; i < 3; ++i) {
    if (bytes[i] != static_cast<std::byte>(marker[i])) return std::nullopt;
  }
  Id3v2Header header;
  header.version = static_cast<std::uint8_t>(bytes[3]);
  if (header.version < 2 || header.version > 4 || (footer && header.version != 4)) {
    return std::nullopt;
  }
  header.flags = static_cast<std::uint8_t>(bytes[5]);
  header.size = SynchSafe(BigEndian32(Span(bytes).subspan(6, 4)));
  return header;
}

namespace {

// Walks the frames of the whole tag in `tag` with `reader`; false when `tag` holds no tag whose
// frames can be read.
template <typename Reader>
bool WalkTag(Span tag, Reader& reader) {
  if (tag.size() < kId3v2HeaderSize) return false;
  const auto header = ParseId3v2Header(tag.first<kId3v2HeaderSize>());
  if (!header) return false;
  if (header->version == 2 && (header->flags & kCompressedTag) != 0) return false;
  Span body = tag.subspan(kId3v2HeaderSize,
                          std::min<std::size_t>(header->size, tag.size() - kId3v2HeaderSize));
  const bool unsynchronised = (header->flags & kUnsynchronised) != 0;
  // Before 2.4 the whole tag is unsynchronised at once, extended header included; 2.4 does it
  // frame by frame.
  std::vector<std::byte> resynchronised;
  if (unsynchronised && header->version < 4) {
    resynchronised = Resynchronise(body);
    body = resynchronised;
  }
  if (header->version >= 3 && (header->flags & kExtendedHeader) != 0) {
    if (body.size() < 4) return false;
    const std::uint32_t field = BigEndian32(body.first(4));
    // 2.3 counts the bytes after the size field, 2.4 (synch-safe) the whole extended header.
    const std::uint64_t length =
        header->version == 3 ? std::uint64_t{field} + 4 : std::uint64_t{SynchSafe(field)};
    if (length > body.size()) return false;
    body = body.subspan(static_cast<std::size_t>(length));
  }
  ReadFrames(body, header->version, unsynchronised && header->version == 4, reader);
  return true;
}

}  // namespace

void ReadId3v2(std::span<const std::byte> tag, Tags& tags) {
  if (tag.size() < kId3v2HeaderSize) return;
  const auto header = ParseId3v2Header(tag.first<kId3v2HeaderSize>());
  if (!header) return;
  FrameReader reader(header->version, tags);
  if (WalkTag(tag, reader)) reader.Finish();
}

std::optional<EmbeddedPicture> ReadId3v2Picture(std::span<const std::byte> tag, std::size_t limit) {
  PictureReader reader(limit);
  if (!WalkTag(tag, reader)) return std::nullopt;
  return reader.Take();
}

}  // namespace halyard::media
