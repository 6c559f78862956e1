// The database is written here from the record layout, not through the library: the library
// only ever edits a database that the device software made, and this is the one it would make.
#include "blank_database.h"

#include <cstddef>
#include <fstream>
#include <optional>
#include <string_view>
#include <system_error>

namespace halyard::tool {
namespace {

namespace fs = std::filesystem;

// Header sizes as the device software of the time writes them. Nothing is read from the bytes
// past the fields set below; they are zero.
constexpr std::uint32_t kDatabaseHeaderSize = 104;  // mhbd
constexpr std::uint32_t kDataSetHeaderSize = 96;    // mhsd
constexpr std::uint32_t kListHeaderSize = 92;       // mhlt, mhlp
constexpr std::uint32_t kPlaylistHeaderSize = 108;  // mhyp
constexpr std::uint32_t kStringHeaderSize = 24;     // mhod, common part
constexpr std::uint32_t kTextHeaderSize = 40;       // mhod with a text: its text starts here
constexpr std::uint32_t kSortIndexHeaderSize = 72;  // mhod 52: its entries start here
constexpr std::uint32_t kViewSettingsSize = 648;    // mhod 100 of a playlist, fixed length

// mhbd fields.
constexpr std::size_t kDatabaseAlwaysOne = 12;  // 1 in every database
constexpr std::size_t kDatabaseVersion = 16;    // the format version of the writing software
constexpr std::size_t kDataSetCount = 20;
constexpr std::uint32_t kVersionOfThreeDataSets = 0x11;  // the last version before album lists
constexpr std::uint32_t kThreeDataSets = 3;

// Every record: tag at 0, header length at 4, total length (or, in a list header, the number of
// children) at 8.
constexpr std::size_t kHeaderLength = 4;
constexpr std::size_t kTotalLength = 8;
constexpr std::size_t kListCount = 8;

// mhsd: which list the data set holds. Peers find the lists by these types; the library finds
// them by position.
constexpr std::size_t kDataSetType = 12;
constexpr std::uint32_t kTypeTrackList = 1;
constexpr std::uint32_t kTypePlaylistCopy = 2;
constexpr std::uint32_t kTypePlaylists = 3;

// mhyp fields of the master playlist.
constexpr std::size_t kPlaylistStringCount = 12;  // every mhod of the playlist
constexpr std::size_t kPlaylistItemCount = 16;
constexpr std::size_t kPlaylistIsMaster = 20;  // one byte: 1 for the master playlist
constexpr std::size_t kPlaylistCreated = 24;
constexpr std::size_t kPlaylistId = 28;               // 64-bit
constexpr std::size_t kPlaylistTextStringCount = 40;  // 16-bit: the mhods that hold a text
constexpr std::size_t kPlaylistSortOrder = 44;
constexpr std::uint32_t kMasterStrings = 3;      // title, view settings, sort index
constexpr std::uint16_t kMasterTextStrings = 1;  // the title
constexpr std::uint32_t kSortOrderManual = 1;    // the order of the items
// The same time stamp as the library writes into its records: 2006-03-11 10:47:50 in seconds
// since 1904, so that a blank device and its first tracks agree.
constexpr std::uint32_t kFixedTimeStamp = 0xC0385B56u;
// Any value unique on the device will do; the master playlist of a blank device has this one.
constexpr std::uint32_t kMasterPlaylistIdLow = 0x484C5944u;  // "DYLH"
constexpr std::uint32_t kMasterPlaylistIdHigh = 0x00000001u;

// mhod fields.
constexpr std::size_t kStringType = 12;
constexpr std::size_t kTextEncoding = 24;  // 1: UTF-16LE
constexpr std::size_t kTextLength = 28;    // bytes, no terminator
constexpr std::size_t kTextFlag = 32;      // 1 in every text record
constexpr std::size_t kSortField = 24;     // the track field the index sorts by
constexpr std::size_t kSortEntryCount = 28;
constexpr std::uint32_t kTypeTitle = 1;
constexpr std::uint32_t kTypeViewSettings = 100;
constexpr std::uint32_t kTypeSortIndex = 52;
constexpr std::uint32_t kEncodingUtf16 = 1;
constexpr std::uint32_t kValueTextFlag = 1;
constexpr std::uint32_t kSortByTitle = 3;
// The master playlist is named after the device.
constexpr char16_t kMasterTitle[] = u"iPod";

// The view settings of a playlist (mhod 100 after its title): how the desktop software shows
// the playlist. The device software writes this record, always with these words, into every
// playlist, and shows a playlist without it as empty. Each column word appears to hold a width
// in its high half and a field in its low half; nothing reads them but that software. The words
// not listed are zero up to the record's 648 bytes.
struct SettingsWord {
  std::size_t offset;
  std::uint32_t value;
};
constexpr SettingsWord kViewSettings[] = {
    {48, 0x00010084},  {52, 0x00000005},  {56, 0x00000009},  {60, 0x00000003},
    {64, 0x00120001},  // the columns, one every 16 bytes
    {80, 0x00C80002},  {96, 0x003C000D},  {112, 0x007D0004}, {128, 0x007D0003},
    {144, 0x00640008}, {160, 0x00640017}, {164, 0x00000001}, {176, 0x00500014},
    {180, 0x00000001}, {192, 0x007D0015}, {196, 0x00000001},
};

// More than the blank database needs (2,420 bytes).
constexpr std::size_t kBlankDatabaseCapacity = 4096;

// A growing little-endian image with fields patched in place once their value is known.
class Image {
 public:
  // Room for the whole blank database at once, so the image never reallocates: GCC 12 at -O3
  // warns falsely (-Warray-bounds) about the copy a reallocation makes.
  Image() { bytes_.reserve(kBlankDatabaseCapacity); }

  // Appends a record of `fixedBytes` zero bytes (at least its header) with its tag and header
  // length; returns where it starts.
  std::size_t Record(const char (&tag)[5], std::uint32_t headerLength,
                     std::uint32_t fixedBytes = 0) {
    const std::size_t start = bytes_.size();
    bytes_.resize(start + (fixedBytes > headerLength ? fixedBytes : headerLength), 0);
    for (std::size_t i = 0; i < 4; ++i) bytes_[start + i] = static_cast<std::uint8_t>(tag[i]);
    Put32(start + kHeaderLength, headerLength);
    return start;
  }
  void Put16(std::size_t at, std::uint16_t value) {
    bytes_[at] = static_cast<std::uint8_t>(value);
    bytes_[at + 1] = static_cast<std::uint8_t>(value >> 8);
  }
  void Put32(std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i)
      bytes_[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
  }
  void Put8(std::size_t at, std::uint8_t value) { bytes_[at] = value; }
  void AppendText(std::u16string_view text) {
    for (const char16_t unit : text) {
      bytes_.push_back(static_cast<std::uint8_t>(unit));
      bytes_.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
  }
  void AppendCopy(std::size_t from, std::size_t to) {
    const std::vector<std::uint8_t> part(bytes_.begin() + static_cast<std::ptrdiff_t>(from),
                                         bytes_.begin() + static_cast<std::ptrdiff_t>(to));
    bytes_.insert(bytes_.end(), part.begin(), part.end());
  }
  // Sets the total length of the record at `start` to reach the end of the image.
  void CloseRecord(std::size_t start) { Put32(start + kTotalLength, Size32() - Size32(start)); }

  [[nodiscard]] std::size_t size() const { return bytes_.size(); }
  [[nodiscard]] const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  [[nodiscard]] std::uint32_t Size32(std::size_t at) const {
    return static_cast<std::uint32_t>(at);
  }
  [[nodiscard]] std::uint32_t Size32() const { return Size32(bytes_.size()); }
  std::vector<std::uint8_t> bytes_;
};

void AppendTitle(Image& image) {
  const std::u16string_view title = kMasterTitle;
  const std::size_t mhod = image.Record("mhod", kStringHeaderSize, kTextHeaderSize);
  image.Put32(mhod + kStringType, kTypeTitle);
  image.Put32(mhod + kTextEncoding, kEncodingUtf16);
  image.Put32(mhod + kTextLength, static_cast<std::uint32_t>(title.size() * 2));
  image.Put32(mhod + kTextFlag, kValueTextFlag);
  image.AppendText(title);
  image.CloseRecord(mhod);
}

void AppendViewSettings(Image& image) {
  const std::size_t mhod = image.Record("mhod", kStringHeaderSize, kViewSettingsSize);
  image.Put32(mhod + kStringType, kTypeViewSettings);
  for (const auto& word : kViewSettings) image.Put32(mhod + word.offset, word.value);
  image.CloseRecord(mhod);
}

// An index of the track list sorted by title: empty, since there are no tracks. The library
// appends each new track's position to it.
void AppendSortIndex(Image& image) {
  const std::size_t mhod = image.Record("mhod", kStringHeaderSize, kSortIndexHeaderSize);
  image.Put32(mhod + kStringType, kTypeSortIndex);
  image.Put32(mhod + kSortField, kSortByTitle);
  image.Put32(mhod + kSortEntryCount, 0);
  image.CloseRecord(mhod);
}

void AppendPlaylistDataSet(Image& image) {
  const std::size_t set = image.Record("mhsd", kDataSetHeaderSize);
  image.Put32(set + kDataSetType, kTypePlaylists);
  const std::size_t list = image.Record("mhlp", kListHeaderSize);
  image.Put32(list + kListCount, 1);  // the master playlist alone

  const std::size_t master = image.Record("mhyp", kPlaylistHeaderSize);
  image.Put32(master + kPlaylistStringCount, kMasterStrings);
  image.Put32(master + kPlaylistItemCount, 0);
  image.Put8(master + kPlaylistIsMaster, 1);
  image.Put32(master + kPlaylistCreated, kFixedTimeStamp);
  image.Put32(master + kPlaylistId, kMasterPlaylistIdLow);
  image.Put32(master + kPlaylistId + 4, kMasterPlaylistIdHigh);
  image.Put16(master + kPlaylistTextStringCount, kMasterTextStrings);
  image.Put32(master + kPlaylistSortOrder, kSortOrderManual);
  AppendTitle(image);
  AppendViewSettings(image);
  AppendSortIndex(image);
  image.CloseRecord(master);
  image.CloseRecord(set);
}

Image BlankImage() {
  Image image;
  const std::size_t database = image.Record("mhbd", kDatabaseHeaderSize);
  image.Put32(database + kDatabaseAlwaysOne, 1);
  image.Put32(database + kDatabaseVersion, kVersionOfThreeDataSets);
  image.Put32(database + kDataSetCount, kThreeDataSets);

  const std::size_t tracks = image.Record("mhsd", kDataSetHeaderSize);
  image.Put32(tracks + kDataSetType, kTypeTrackList);
  const std::size_t trackList = image.Record("mhlt", kListHeaderSize);
  image.Put32(trackList + kListCount, 0);
  image.CloseRecord(tracks);

  const std::size_t playlists = image.size();
  AppendPlaylistDataSet(image);
  const std::size_t copy = image.size();
  image.AppendCopy(playlists, copy);
  image.Put32(copy + kDataSetType, kTypePlaylistCopy);

  image.CloseRecord(database);
  return image;
}

}  // namespace

std::vector<std::uint8_t> BlankDatabase() {
  return BlankImage().bytes();
}

std::optional<fs::path> KeepAsDamaged(const fs::path& file, std::string& error) {
  constexpr int kMostKept = 100;
  for (int n = 1; n <= kMostKept; ++n) {
    fs::path kept = file;
    kept += n == 1 ? std::string(".damaged") : ".damaged." + std::to_string(n);
    std::error_code status;
    if (fs::exists(fs::symlink_status(kept, status))) continue;
    fs::rename(file, kept, status);
    if (status) {
      error = "cannot keep '" + file.string() + "' aside: " + status.message();
      return std::nullopt;
    }
    return kept;
  }
  error =
      "cannot keep '" + file.string() + "' aside: " + std::to_string(kMostKept) + " names taken";
  return std::nullopt;
}

BlankDatabaseOutcome PutBlankDatabase(const fs::path& database) {
  BlankDatabaseOutcome outcome;
  fs::path fresh = database;
  fresh += ".new";
  const std::vector<std::uint8_t> bytes = BlankDatabase();
  {
    std::ofstream file(fresh, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (!file) {
      std::error_code ignored;
      fs::remove(fresh, ignored);
      outcome.error = "cannot write '" + fresh.string() + "'";
      return outcome;
    }
  }
  fs::path backup = database;
  backup += ".bak";
  for (const fs::path& old : {database, backup}) {
    std::error_code error;
    if (!fs::exists(fs::symlink_status(old, error))) continue;
    const auto kept = KeepAsDamaged(old, outcome.error);
    if (!kept) return outcome;
    outcome.keptAs.push_back(*kept);
  }
  std::error_code error;
  fs::rename(fresh, database, error);
  if (error) {
    outcome.error = "cannot put '" + fresh.string() + "' in place: " + error.message();
    return outcome;
  }
  outcome.written = true;
  return outcome;
}

}  // namespace halyard::tool
