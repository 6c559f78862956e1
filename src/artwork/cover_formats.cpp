/*
 * Settles the size, row padding and background of the cover thumbnails a device takes.
 * ReadAlbumArt scans the property list as plain text, without an XML parser, and TableFormats
 * gives fixed rows by model; ChooseFormats takes two such lists and, between them in rank, the
 * formats an existing database lists. Of a listed format it uses the id and the byte size, so the
 * dimensions come from a table or a stored thumbnail and have to reproduce that size through
 * SlotBytes. The functions share nothing but constant tables, so they can be called in any order.
 */
#include "artwork/cover_formats.h"

#include <algorithm>
#include <string>

namespace halyard::artwork {
namespace {

using device::Family;

// As the devices of each model state them in their SysInfoExtended files. Rows that only
// say "aligned" keep their rows to 4 bytes.
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
// Rows follow the field order of CoverFormat: id, width, height, pixel format, background, row
// alignment. They are filled by position, so moving a field there changes what every table means.
constexpr CoverFormat kPhoto[] = {{1016, 140, 140, kRgb565Le, kWhite, 4},
                                  {1017, 56, 56, kRgb565Le, kWhite, 4}};
constexpr CoverFormat kVideo[] = {{1028, 100, 100, kRgb565Le, kWhite, 4},
                                  {1029, 200, 200, kRgb565Le, kWhite, 4}};
constexpr CoverFormat kNanoFirst[] = {{1031, 42, 42, kRgb565Le, kWhite, 4},
                                      {1027, 100, 100, kRgb565Le, kWhite, 4}};
constexpr CoverFormat kClassic[] = {{1055, 128, 128, kRgb565Le, 0, 4},
                                    {1068, 128, 128, kRgb565Le, kWhite, 4},
                                    {1060, 320, 320, kRgb565Le, 0, 4},
                                    {1061, 55, 55, kRgb565Le, 0, 4}};
constexpr CoverFormat kClassicLate[] = {{1069, 142, 142, kRgb565Le, 0, 4},
                                        {1055, 128, 128, kRgb565Le, 0, 4},
                                        {1068, 128, 128, kRgb565Le, kWhite, 4},
                                        {1060, 320, 320, kRgb565Le, 0, 4},
                                        {1061, 55, 55, kRgb565Le, 0, 4}};
constexpr CoverFormat kNanoFourth[] = {
    {1055, 128, 128, kRgb565Le, 0, 4}, {1068, 128, 128, kRgb565Le, kWhite, 4},
    {1078, 80, 80, kRgb565Le, 0, 2},   {1071, 240, 240, kRgb565Le, 0, 4},
    {1084, 240, 240, kRgb565Le, 0, 4}, {1074, 50, 50, kRgb565Le, 0, 4}};
constexpr CoverFormat kNanoFifth[] = {
    {1056, 128, 128, kRgb565Le, 0, 4}, {1068, 128, 128, kRgb565Le, kWhite, 4},
    {1078, 80, 80, kRgb565Le, 0, 2},   {1073, 240, 240, kRgb565Le, 0, 4},
    {1084, 240, 240, kRgb565Le, 0, 4}, {1074, 50, 50, kRgb565Le, 0, 4}};
constexpr CoverFormat kNanoSixth[] = {{1085, 88, 88, kRgb565Le, 0, 4},
                                      {1073, 240, 240, kRgb565Le, 0, 4},
                                      {1084, 240, 240, kRgb565Le, 0, 4},
                                      {1074, 50, 50, kRgb565Le, 0, 4},
                                      {1089, 58, 58, kRgb565Le, 0, 4}};
// Id 1016 is 57x57 here but 140x140 in kPhoto, so an id alone does not settle a size.
constexpr CoverFormat kNanoSeventh[] = {{1010, 240, 240, kRgb565Le, 0, 4},
                                        {1011, 240, 240, kRgb565Le, 0, 4},
                                        {1013, 50, 50, kRgb565Le, 0, 4},
                                        {1015, 58, 58, kRgb565Le, 0, 4},
                                        {1016, 57, 57, kRgb565Le, 0, 4}};

// --- a property list's AlbumArt array, read with bounded searches ---

class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}

  // Moves past the next `token`; false (at the end) when there is none.
  bool Skip(std::string_view token) {
    const auto found = text_.find(token, at_);
    if (found == std::string_view::npos) {
      at_ = text_.size();
      return false;
    }
    at_ = found + token.size();
    return true;
  }
  [[nodiscard]] std::size_t Find(std::string_view token) const { return text_.find(token, at_); }
  // `to` must not lie before `from`: the difference is unsigned and would wrap, taking the rest of
  // the text.
  [[nodiscard]] std::string_view Slice(std::size_t from, std::size_t to) const {
    return text_.substr(from, to - from);
  }
  [[nodiscard]] std::size_t at() const { return at_; }
  void MoveTo(std::size_t at) { at_ = std::min(at, text_.size()); }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\n' || text.front() == '\r' ||
                           text.front() == '\t')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\r' ||
                           text.back() == '\t')) {
    text.remove_suffix(1);
  }
  return text;
}

std::optional<std::uint32_t> Number(std::string_view text, int base) {
  text = Trim(text);
  // Ten characters hold the largest 32-bit decimal, 4294967295, and ten hex digits stay below
  // 2^40, so the sum cannot overflow 64 bits. The range check after the loop then refuses
  // 4294967296.
  if (text.empty() || text.size() > 10) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return std::nullopt;
    value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
  }
  if (value > 0xFFFFFFFFu) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

// One <dict> of the array: its key/value pairs that a format needs.
std::optional<CoverFormat> ReadEntry(std::string_view dict) {
  // A missing PixelFormat leaves the default kRgb565Le, while one that cannot be read becomes 0,
  // which IsRgb565 later turns down.
  CoverFormat format;
  bool alignRows = false;
  std::optional<std::uint32_t> rowBytes;
  std::optional<std::uint32_t> width;
  std::optional<std::uint32_t> height;
  Cursor cursor(dict);
  while (cursor.Skip("<key>")) {
    const std::size_t keyEnd = cursor.Find("</key>");
    if (keyEnd == std::string_view::npos) break;
    const std::string_view key = cursor.Slice(cursor.at(), keyEnd);
    cursor.MoveTo(keyEnd + 6);
    const std::size_t open = cursor.Find("<");
    if (open == std::string_view::npos) break;
    cursor.MoveTo(open);
    const std::size_t close = cursor.Find(">");
    if (close == std::string_view::npos) break;
    const std::string_view element = cursor.Slice(open + 1, close);
    cursor.MoveTo(close + 1);
    // The element's name includes its closing slash, as `<true/>` has no separate end tag and no
    // text to read.
    if (element == "true/" || element == "false/") {
      if (key == "AlignRowBytes") alignRows = element == "true/";
      continue;
    }
    // Other self-closed elements have no text either; going on would take text up to a later
    // element's end tag.
    if (element.empty() || element.back() == '/') continue;
    const std::size_t end = cursor.Find("</");
    if (end == std::string_view::npos) break;
    const std::string_view value = cursor.Slice(cursor.at(), end);
    cursor.MoveTo(end);
    if (element == "integer") {
      if (key == "FormatId") {
        format.formatId = Number(value, 10).value_or(0);
      } else if (key == "RenderWidth") {
        width = Number(value, 10);
      } else if (key == "RenderHeight") {
        height = Number(value, 10);
      } else if (key == "RowBytesAlignment") {
        rowBytes = Number(value, 10);
      }
    } else if (element == "string") {
      if (key == "PixelFormat") {
        format.pixelFormat = Number(value, 16).value_or(0);
      } else if (key == "BackColor") {
        format.backColor = Number(value, 16).value_or(0);
      }
    }
  }
  // Both sides must fit 16 bits, or the casts below would cut them: 65537 would become 1.
  if (format.formatId == 0 || !width || !height || *width == 0 || *height == 0 || *width > 0xFFFF ||
      *height > 0xFFFF) {
    return std::nullopt;
  }
  format.width = static_cast<std::uint16_t>(*width);
  format.height = static_cast<std::uint16_t>(*height);
  // An explicit alignment from 2 to 4096 wins over AlignRowBytes. With 0 stated and AlignRowBytes
  // true the result is 4; with neither usable the default of 2 stays.
  if (rowBytes && *rowBytes >= 2 && *rowBytes <= 4096) {
    format.rowAlignment = *rowBytes;
  } else if (alignRows) {
    format.rowAlignment = 4;
  }
  return format;
}

std::vector<CoverFormat> ReadArray(std::string_view xml, std::string_view key) {
  std::vector<CoverFormat> formats;
  Cursor cursor(xml);
  if (!cursor.Skip(key)) return formats;
  // The element right after the key must be the array, so a self-closed empty one gives no formats
  // instead of running on into the next list.
  const std::size_t arrayStart = cursor.Find("<");
  if (arrayStart == std::string_view::npos || xml.compare(arrayStart, 7, "<array>") != 0) {
    return formats;
  }
  cursor.MoveTo(arrayStart + 7);
  const std::size_t arrayEnd = cursor.Find("</array>");
  if (arrayEnd == std::string_view::npos) return formats;
  // Skip may find a dict beyond this array, one that belongs to a later list, so the position is
  // checked against arrayEnd.
  while (cursor.Skip("<dict>") && cursor.at() <= arrayEnd) {
    const std::size_t dictEnd = cursor.Find("</dict>");
    if (dictEnd == std::string_view::npos || dictEnd > arrayEnd) break;
    if (const auto format = ReadEntry(cursor.Slice(cursor.at(), dictEnd))) {
      formats.push_back(*format);
    }
    cursor.MoveTo(dictEnd + 7);
  }
  return formats;
}

template <std::size_t N>
std::vector<CoverFormat> ListOf(const CoverFormat (&formats)[N]) {
  return std::vector<CoverFormat>(std::begin(formats), std::end(formats));
}

bool IsRgb565(const CoverFormat& format) {
  return format.pixelFormat == kRgb565Le || format.pixelFormat == kRgb565Be;
}

}  // namespace

std::uint32_t CoverFormat::RowPixels() const {
  // Raises 0 or 1 to the two bytes of a pixel, which also keeps the line below from dividing by
  // zero.
  const std::uint32_t alignment = std::max<std::uint32_t>(rowAlignment, 2);
  // Rounds up to a whole multiple: 57 pixels are 114 bytes, with alignment 4 that makes 116, and
  // the row is 58 pixels long.
  const std::uint32_t rowBytes = (width * 2u + alignment - 1) / alignment * alignment;
  return rowBytes / 2;
}

std::uint32_t CoverFormat::SlotBytes() const {
  return RowPixels() * 2u * height;
}

std::vector<CoverFormat> ReadAlbumArt(std::span<const std::byte> xml) {
  const std::string_view text(reinterpret_cast<const char*>(xml.data()), xml.size());
  auto formats = ReadArray(text, "<key>AlbumArt</key>");
  // Falls back as well when AlbumArt is present but has no usable entry.
  if (formats.empty()) formats = ReadArray(text, "<key>AlbumArt2</key>");
  return formats;
}

std::vector<CoverFormat> TableFormats(Family family, std::uint32_t generation,
                                      std::string_view line) {
  if (family == Family::Ipod) {
    switch (generation) {
      case 4:
        // The match is case-sensitive, so `line` has to carry one of these words in lower case.
        if (line.find("photo") != std::string_view::npos ||
            line.find("color") != std::string_view::npos) {
          return ListOf(kPhoto);
        }
        return {};
      case 5:
        return ListOf(kVideo);
      case 6:
        return ListOf(kClassic);
      case 7:
        return ListOf(kClassicLate);
      default:
        return {};
    }
  }
  if (family == Family::Nano) {
    switch (generation) {
      case 1:
      case 2:
        return ListOf(kNanoFirst);
      case 3:
        return ListOf(kClassic);
      case 4:
        return ListOf(kNanoFourth);
      case 5:
        return ListOf(kNanoFifth);
      case 6:
        return ListOf(kNanoSixth);
      case 7:
        return ListOf(kNanoSeventh);
      default:
        return {};
    }
  }
  return {};
}

std::optional<CoverFormat> KnownFormat(std::uint32_t formatId) {
  // kClassic is left out because kClassicLate repeats its rows, and kNanoSeventh is not searched,
  // so 1016 gives 140x140. Ids that these tables share have equal rows, so the order of the tables
  // does not affect the result.
  const std::vector<std::vector<CoverFormat>> tables = {
      ListOf(kPhoto),      ListOf(kVideo),     ListOf(kNanoFirst), ListOf(kClassicLate),
      ListOf(kNanoFourth), ListOf(kNanoFifth), ListOf(kNanoSixth)};
  for (const auto& table : tables) {
    for (const CoverFormat& format : table) {
      if (format.formatId == formatId) return format;
    }
  }
  return std::nullopt;
}

std::vector<CoverFormat> ChooseFormats(const std::vector<CoverFormat>& albumArt,
                                       const ArtworkDb* existing,
                                       const std::vector<CoverFormat>& table) {
  std::vector<CoverFormat> chosen;
  // A list whose entries all use other pixel formats counts as empty and lets the next source
  // decide.
  std::copy_if(albumArt.begin(), albumArt.end(), std::back_inserter(chosen), IsRgb565);
  if (!chosen.empty()) return chosen;
  if (existing != nullptr) {
    const auto images = Images(*existing);
    for (const Format& listed : Formats(*existing)) {
      std::optional<CoverFormat> format = KnownFormat(listed.formatId);
      for (const CoverFormat& entry : table) {
        // The caller's table wins over KnownFormat: with the kNanoSeventh rows as `table`, id 1016
        // becomes 57x57 instead of 140x140.
        if (entry.formatId == listed.formatId) format = entry;
      }
      if (!format) {
        // Sized by a thumbnail already in that format, when its slot is exactly its pixels.
        for (const Image& image : images) {
          for (const ThumbnailRef& thumbnail : image.thumbnails) {
            if (format || thumbnail.formatId != listed.formatId) continue;
            const std::uint32_t pixels =
                static_cast<std::uint32_t>(thumbnail.width) * thumbnail.height;
            // Two bytes a pixel and no padding: 100x100 has to be listed with 20000 bytes. Only
            // then can the width be taken as the full row, with alignment 2.
            if (pixels != 0 && pixels * 2 == listed.imageSize) {
              format =
                  CoverFormat{listed.formatId, thumbnail.width, thumbnail.height, kRgb565Le, 0, 2};
            }
          }
        }
      }
      // A known id with another slot size is dropped. Id 1016 as 140x140 needs 39200 bytes; listed
      // with 6612 it fits the 57x57 row instead, so it passes only if `table` supplied that one.
      if (format && format->SlotBytes() == listed.imageSize) chosen.push_back(*format);
    }
    if (!chosen.empty()) return chosen;
  }
  std::copy_if(table.begin(), table.end(), std::back_inserter(chosen), IsRgb565);
  return chosen;
}

}  // namespace halyard::artwork
