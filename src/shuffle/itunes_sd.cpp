/*
 * Converts a track database between SdContent and two binary layouts. WriteItunesSd picks the
 * layout by format; both writers fill a zeroed buffer at computed offsets, so bytes not set stay
 * zero. ReadItunesSd tells the layouts apart by the opening tag, then by the version number, and
 * hands a view of the bytes to the matching reader. The first layout is big-endian except for its
 * paths and holds tracks without playlists; the second is little-endian and links its records by
 * offsets from the start of the file. A failed check gives nullopt in place of partial content.
 */
#include "shuffle/itunes_sd.h"

#include <algorithm>
#include <limits>

#include "shuffle/sd_bytes.h"
#include "text/utf8.h"

namespace halyard::shuffle {
namespace {

using bytes::PutBe;
using bytes::PutLe;
using Bytes = std::vector<std::byte>;

namespace first {
constexpr std::size_t kHeaderSize = 18;
// 0x22E is 558: 33 bytes of fields, 261 path units of 2 bytes up to 0x22B, two flag bytes and one
// spare byte.
constexpr std::size_t kEntrySize = 0x22E;
// What the device's own software writes at 3; older files have 0x010600.
constexpr std::uint32_t kVersion = 0x010800;
constexpr std::uint32_t kOlderVersion = 0x010600;
constexpr std::uint32_t kEntryMark = 0x5AA501;
constexpr std::uint32_t kEntryConstant = 0x200;
constexpr std::uint32_t kMaxCount = 0xFFFFFF;
// Times are stored in steps of 256 ms, rounded down: 1000 ms is written as 3 and reads back as
// 768. The largest 32-bit time gives exactly 0xFFFFFF, so it still fits three bytes.
constexpr std::uint32_t kTimeUnitMs = 256;
constexpr std::size_t kPathUnits = 261;
namespace at {
constexpr std::size_t kCount = 0;
constexpr std::size_t kVersion = 3;
constexpr std::size_t kHeaderLength = 6;
// In an entry.
constexpr std::size_t kEntryLength = 0x00;
constexpr std::size_t kMark = 0x03;
constexpr std::size_t kStart = 0x06;
constexpr std::size_t kStop = 0x0F;
constexpr std::size_t kVolume = 0x18;
constexpr std::size_t kFileType = 0x1B;
constexpr std::size_t kConstant = 0x1E;
constexpr std::size_t kPath = 0x21;
constexpr std::size_t kPlayInShuffle = 0x22B;
constexpr std::size_t kRememberPosition = 0x22C;
}  // namespace at
}  // namespace first

namespace second {
constexpr std::uint32_t kVersion = 0x02010001;  // as the device's own software writes it
constexpr std::uint32_t kHeaderSize = 0x40;
constexpr std::uint32_t kTrackListHeader = 20;
constexpr std::uint32_t kTrackSize = 0x174;
constexpr std::uint32_t kPlaylistListHeader = 0x44;
constexpr std::uint32_t kPlaylistHeader = 0x2C;
constexpr std::size_t kPathBytes = 256;  // a terminating zero included
constexpr std::uint32_t kNoPlaylist = 0xFFFFFFFF;
// The playlist list counts three kinds by place (first place, count): normal lists,
// audiobooks, podcasts; two more pairs follow, always empty on the files seen.
constexpr std::uint32_t kCountedKinds[] = {sd_playlist_type::kNormal, sd_playlist_type::kAudiobooks,
                                           sd_playlist_type::kPodcasts};
constexpr std::size_t kKindPairs = 5;
namespace at {
constexpr std::size_t kTrackCount = 0x0C;
constexpr std::size_t kPlaylistCount = 0x10;
constexpr std::size_t kVolumeLimit = 0x1C;
constexpr std::size_t kVoiceOver = 0x1D;
constexpr std::size_t kPlainTrackCount = 0x20;
constexpr std::size_t kTrackListOffset = 0x24;
constexpr std::size_t kPlaylistListOffset = 0x28;
// In hths and hphs.
constexpr std::size_t kLength = 4;
constexpr std::size_t kCount = 8;
constexpr std::size_t kTrackOffsets = 0x14;
constexpr std::size_t kKindPairs = 0x0C;
// Equal to kPlaylistListHeader, as kTrackOffsets is to kTrackListHeader: the writer puts the
// offsets right after the header, so each pair must change together.
constexpr std::size_t kPlaylistOffsets = 0x44;
// In rths.
constexpr std::size_t kStart = 0x08;
constexpr std::size_t kStop = 0x0C;
constexpr std::size_t kVolume = 0x10;
constexpr std::size_t kFileType = 0x14;
constexpr std::size_t kPath = 0x18;
constexpr std::size_t kBookmark = 0x118;
constexpr std::size_t kPlayInShuffle = 0x11C;
constexpr std::size_t kRememberPosition = 0x11D;
constexpr std::size_t kGaplessAlbum = 0x11E;
constexpr std::size_t kPregap = 0x120;
constexpr std::size_t kPostgap = 0x124;
constexpr std::size_t kSampleCount = 0x128;
constexpr std::size_t kGaplessData = 0x130;
constexpr std::size_t kAlbumId = 0x138;
constexpr std::size_t kTrackNumber = 0x13C;
constexpr std::size_t kDiscNumber = 0x13E;
constexpr std::size_t kDbId = 0x148;
constexpr std::size_t kArtistId = 0x150;
// In lphs.
constexpr std::size_t kPlainCount = 0x0C;
constexpr std::size_t kPlaylistId = 0x10;
constexpr std::size_t kType = 0x18;
constexpr std::size_t kEntries = 0x2C;
}  // namespace at
}  // namespace second

void PutTag(Bytes& out, std::size_t offset, const char (&tag)[5]) {
  for (std::size_t i = 0; i < 4; ++i) out[offset + i] = static_cast<std::byte>(tag[i]);
}

bool HasTag(const bytes::View& view, std::uint64_t offset, const char (&tag)[5]) {
  if (!view.Holds(offset, 4)) return false;
  const auto at = view.Sub(offset, 4);
  for (std::size_t i = 0; i < 4; ++i) {
    if (at[i] != static_cast<std::byte>(tag[i])) return false;
  }
  return true;
}

// Decides which tracks enter the plain counts, both in the file header and in the playlist
// records, so that the two agree on what is counted.
bool Plain(const SdTrack& track) {
  return !track.podcast && !track.audiobook;
}

// The first form's volume, 0..200 about 100. The device's own software writes 0 for a track
// whose volume is not adjusted, so that is kept; an adjustment is scaled as libgpod scales it.
std::uint32_t FirstFormVolume(std::int32_t volume) {
  if (volume == 0) return 0;
  const std::int32_t clamped = std::clamp(volume, -255, 255);
  // Maps -255..255 to 0..200, rounding down: 255 gives 510 * 201 / 511 = 200, and 100 gives 355 *
  // 201 / 511 = 139. The clamp keeps the sum from going negative, which the unsigned cast would
  // turn into a huge number.
  return static_cast<std::uint32_t>((clamped + 255) * 201 / 511);
}

// Undoes FirstFormVolume. Adding 200 before dividing by 201 rounds up, giving the lowest volume
// that is stored as this number: 139 reads as 99, and 99 is written as 139 again. A stored 100,
// the middle, reads as 0; values over 200 count as 200.
std::int32_t VolumeOfFirstForm(std::uint32_t stored) {
  if (stored == 0) return 0;
  const std::int32_t scaled =
      (static_cast<std::int32_t>(std::min<std::uint32_t>(stored, 200)) * 511 + 200) / 201;
  return scaled - 255;
}

// Playlists, bookmarks, ids and gapless data have no place in this layout and are left out without
// an error, so reading the result back does not return them.
std::optional<Bytes> WriteFirst(const SdContent& content) {
  using namespace first;
  if (content.tracks.size() > kMaxCount) return std::nullopt;
  // Sized once for the header and the entries and filled with zeros, which end the shorter paths.
  // A path of the full 261 units has no terminator; ReadFirst stops at that count.
  Bytes out(kHeaderSize + kEntrySize * content.tracks.size());
  PutBe(out, at::kCount, content.tracks.size(), 3);
  PutBe(out, at::kVersion, kVersion, 3);
  PutBe(out, at::kHeaderLength, kHeaderSize, 3);
  std::size_t base = kHeaderSize;
  for (const SdTrack& track : content.tracks) {
    if (track.path.size() > kPathUnits) return std::nullopt;
    PutBe(out, base + at::kEntryLength, kEntrySize, 3);
    PutBe(out, base + at::kMark, kEntryMark, 3);
    PutBe(out, base + at::kStart, std::min<std::uint32_t>(track.startMs / kTimeUnitMs, kMaxCount),
          3);
    PutBe(out, base + at::kStop, std::min<std::uint32_t>(track.stopMs / kTimeUnitMs, kMaxCount), 3);
    PutBe(out, base + at::kVolume, FirstFormVolume(track.volume), 3);
    PutBe(out, base + at::kFileType, std::min<std::uint32_t>(track.fileType, kMaxCount), 3);
    PutBe(out, base + at::kConstant, kEntryConstant, 3);
    for (std::size_t i = 0; i < track.path.size(); ++i) {
      // Path units are little-endian, unlike the big-endian numbers around them.
      PutLe(out, base + at::kPath + 2 * i, track.path[i], 2);
    }
    out[base + at::kPlayInShuffle] =
        std::byte{track.playInShuffle ? std::uint8_t{1} : std::uint8_t{0}};
    out[base + at::kRememberPosition] =
        std::byte{track.rememberPosition ? std::uint8_t{1} : std::uint8_t{0}};
    base += kEntrySize;
  }
  return out;
}

// Lays out the file in this order: header, track list, tracks, playlist list, playlists. The size
// is worked out first, so the buffer is allocated once. For two tracks and one playlist holding
// both, the tracks start at 64 + 20 + 8 = 92, the playlist list at 92 + 744 = 836 and the playlist
// at 836 + 68 + 4 = 908; it takes 44 + 8 bytes and ends at 960, the computed size.
std::optional<Bytes> WriteSecond(const SdContent& content) {
  using namespace second;
  const std::uint64_t trackCount = content.tracks.size();
  const std::uint64_t playlistCount = content.playlists.size();
  std::uint64_t size = kHeaderSize + kTrackListHeader + trackCount * (4 + kTrackSize) +
                       kPlaylistListHeader + playlistCount * 4;
  for (const SdPlaylist& playlist : content.playlists) {
    size += kPlaylistHeader + 4 * static_cast<std::uint64_t>(playlist.tracks.size());
  }
  // Offsets are stored in 32 bits, so a larger file could not be described. The sum is kept in 64
  // bits so that it does not wrap before this test.
  if (size > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;

  Bytes out(static_cast<std::size_t>(size));
  const auto u32 = [&](std::size_t offset, std::uint64_t value) { PutLe(out, offset, value, 4); };
  const std::uint64_t plainTracks = static_cast<std::uint64_t>(
      std::count_if(content.tracks.begin(), content.tracks.end(), Plain));

  const std::size_t trackList = kHeaderSize;
  // Within the size checked above, so every offset fits a 32-bit size_t.
  const auto firstTrack = static_cast<std::size_t>(trackList + kTrackListHeader + 4 * trackCount);
  const auto playlistList = static_cast<std::size_t>(firstTrack + kTrackSize * trackCount);
  PutTag(out, 0, "bdhs");
  u32(4, kVersion);
  u32(8, kHeaderSize);
  u32(at::kTrackCount, trackCount);
  u32(at::kPlaylistCount, playlistCount);
  out[at::kVolumeLimit] = std::byte{content.volumeLimit};
  out[at::kVoiceOver] = std::byte{content.voiceOver ? std::uint8_t{1} : std::uint8_t{0}};
  u32(at::kPlainTrackCount, plainTracks);
  u32(at::kTrackListOffset, trackList);
  u32(at::kPlaylistListOffset, playlistList);

  PutTag(out, trackList, "hths");
  u32(trackList + at::kLength, kTrackListHeader + 4 * trackCount);
  u32(trackList + at::kCount, trackCount);
  std::size_t base = firstTrack;
  for (std::size_t i = 0; i < content.tracks.size(); ++i) {
    const SdTrack& track = content.tracks[i];
    const std::string path = ToUtf8(track.path);
    // The limit counts UTF-8 bytes, and 255 is the most that leaves room for the zero: 200 letters
    // of two bytes each make 400 and are refused. One such track fails the whole write.
    if (path.size() >= kPathBytes) return std::nullopt;
    u32(trackList + at::kTrackOffsets + 4 * i, base);
    PutTag(out, base, "rths");
    u32(base + at::kLength, kTrackSize);
    u32(base + at::kStart, track.startMs);
    u32(base + at::kStop, track.stopMs);
    u32(base + at::kVolume, static_cast<std::uint32_t>(track.volume));
    u32(base + at::kFileType, track.fileType);
    for (std::size_t j = 0; j < path.size(); ++j) {
      out[base + at::kPath + j] = static_cast<std::byte>(path[j]);
    }
    u32(base + at::kBookmark, track.bookmarkMs);
    out[base + at::kPlayInShuffle] =
        std::byte{track.playInShuffle ? std::uint8_t{1} : std::uint8_t{0}};
    out[base + at::kRememberPosition] =
        std::byte{track.rememberPosition ? std::uint8_t{1} : std::uint8_t{0}};
    out[base + at::kGaplessAlbum] =
        std::byte{track.gaplessAlbum ? std::uint8_t{1} : std::uint8_t{0}};
    u32(base + at::kPregap, track.pregap);
    u32(base + at::kPostgap, track.postgap);
    u32(base + at::kSampleCount, track.sampleCount);
    u32(base + at::kGaplessData, track.gaplessData);
    u32(base + at::kAlbumId, track.albumId);
    PutLe(out, base + at::kTrackNumber, track.trackNumber, 2);
    PutLe(out, base + at::kDiscNumber, track.discNumber, 2);
    PutLe(out, base + at::kDbId, track.dbId, 8);
    u32(base + at::kArtistId, track.artistId);
    base += kTrackSize;
  }

  PutTag(out, playlistList, "hphs");
  u32(playlistList + at::kLength, kPlaylistListHeader + 4 * playlistCount);
  u32(playlistList + at::kCount, playlistCount);
  for (std::size_t pair = 0; pair < kKindPairs; ++pair) {
    // Playlists of the types normal, normal, podcasts give the pairs (0, 2), (none, 0), (2, 1),
    // then two empty ones. Types not in kCountedKinds enter no pair but are still written as
    // records. Playlists keep the order given; nothing here groups them by kind.
    std::uint32_t first = kNoPlaylist;
    std::uint32_t count = 0;
    if (pair < std::size(kCountedKinds)) {
      for (std::size_t i = 0; i < content.playlists.size(); ++i) {
        if (content.playlists[i].type != kCountedKinds[pair]) continue;
        if (count++ == 0) first = static_cast<std::uint32_t>(i);
      }
    }
    u32(playlistList + at::kKindPairs + 8 * pair, first);
    u32(playlistList + at::kKindPairs + 8 * pair + 4, count);
  }
  base = static_cast<std::size_t>(playlistList + kPlaylistListHeader + 4 * playlistCount);
  for (std::size_t i = 0; i < content.playlists.size(); ++i) {
    const SdPlaylist& playlist = content.playlists[i];
    u32(playlistList + at::kPlaylistOffsets + 4 * i, base);
    std::uint64_t plain = 0;
    for (const std::uint32_t place : playlist.tracks) {
      // Playlists refer to tracks by place, counted from 0. The place is checked before Plain
      // looks the track up, and one bad place fails the whole write.
      if (place >= trackCount) return std::nullopt;
      if (Plain(content.tracks[place])) ++plain;
    }
    PutTag(out, base, "lphs");
    u32(base + at::kLength, kPlaylistHeader + 4 * playlist.tracks.size());
    u32(base + at::kCount, playlist.tracks.size());
    u32(base + at::kPlainCount, plain);
    PutLe(out, base + at::kPlaylistId, playlist.id, 8);
    u32(base + at::kType, playlist.type);
    for (std::size_t j = 0; j < playlist.tracks.size(); ++j) {
      u32(base + at::kEntries + 4 * j, playlist.tracks[j]);
    }
    base += kPlaylistHeader + 4 * playlist.tracks.size();
  }
  return out;
}

std::optional<SdContent> ReadFirst(const bytes::View& file) {
  using namespace first;
  const auto count = file.Be(at::kCount, 3);
  const auto headerLength = file.Be(at::kHeaderLength, 3);
  // The entries start at the length the file states, so a header longer than 18 bytes is skipped
  // over. Holds also limits count to what the file really contains, before it is used to reserve
  // memory.
  if (!count || !headerLength || *headerLength < kHeaderSize ||
      !file.Holds(*headerLength, *count * kEntrySize)) {
    return std::nullopt;
  }
  SdContent content;
  content.tracks.reserve(static_cast<std::size_t>(*count));
  for (std::uint64_t i = 0; i < *count; ++i) {
    // A view of exactly one entry: the fixed offsets below lie within its 558 bytes, so their
    // results are used without a test.
    const bytes::View entry(file.Sub(*headerLength + i * kEntrySize, kEntrySize));
    if (entry.Be(at::kEntryLength, 3) != kEntrySize) return std::nullopt;
    SdTrack track;
    track.startMs = static_cast<std::uint32_t>(*entry.Be(at::kStart, 3) * kTimeUnitMs);
    track.stopMs = static_cast<std::uint32_t>(*entry.Be(at::kStop, 3) * kTimeUnitMs);
    track.volume = VolumeOfFirstForm(static_cast<std::uint32_t>(*entry.Be(at::kVolume, 3)));
    track.fileType = static_cast<std::uint32_t>(*entry.Be(at::kFileType, 3));
    for (std::size_t unit = 0; unit < kPathUnits; ++unit) {
      const auto value = static_cast<char16_t>(*entry.Le(at::kPath + 2 * unit, 2));
      if (value == 0) break;
      track.path.push_back(value);
    }
    track.playInShuffle = *entry.Le(at::kPlayInShuffle, 1) != 0;
    track.rememberPosition = *entry.Le(at::kRememberPosition, 1) != 0;
    content.tracks.push_back(std::move(track));
  }
  return content;
}

std::optional<SdContent> ReadSecond(const bytes::View& file) {
  using namespace second;
  const auto trackCount = file.Le(at::kTrackCount, 4);
  const auto trackList = file.Le(at::kTrackListOffset, 4);
  const auto playlistList = file.Le(at::kPlaylistListOffset, 4);
  const auto volumeLimit = file.Le(at::kVolumeLimit, 1);
  const auto voiceOver = file.Le(at::kVoiceOver, 1);
  if (!trackCount || !trackList || !playlistList || !volumeLimit || !voiceOver) {
    return std::nullopt;
  }
  SdContent content;
  content.volumeLimit = static_cast<std::uint8_t>(*volumeLimit);
  content.voiceOver = *voiceOver != 0;
  // A file with no tracks may leave the track list out.
  if (*trackCount != 0 || *trackList != 0) {
    if (!HasTag(file, *trackList, "hths") || file.Le(*trackList + at::kCount, 4) != *trackCount ||
        !file.Holds(*trackList + at::kTrackOffsets, 4 * *trackCount)) {
      return std::nullopt;
    }
  }
  for (std::uint64_t i = 0; i < *trackCount; ++i) {
    // Tracks are found through their offsets, so they may lie in another order or with gaps
    // between them; the position in the offset list gives the track's place.
    const std::uint64_t offset = *file.Le(*trackList + at::kTrackOffsets + 4 * i, 4);
    if (!HasTag(file, offset, "rths") || !file.Holds(offset, kTrackSize)) return std::nullopt;
    const bytes::View entry(file.Sub(offset, kTrackSize));
    const auto u32 = [&](std::size_t at) { return static_cast<std::uint32_t>(*entry.Le(at, 4)); };
    SdTrack track;
    track.startMs = u32(at::kStart);
    track.stopMs = u32(at::kStop);
    track.volume = static_cast<std::int32_t>(u32(at::kVolume));
    track.fileType = u32(at::kFileType);
    std::string path;
    // Stops at the field's size even if the file has no zero there, so the bookmark that follows
    // is not taken for path.
    for (std::size_t j = 0; j < kPathBytes; ++j) {
      const auto value = static_cast<char>(*entry.Le(at::kPath + j, 1));
      if (value == 0) break;
      path.push_back(value);
    }
    track.path = FromUtf8(path);
    track.bookmarkMs = u32(at::kBookmark);
    track.playInShuffle = *entry.Le(at::kPlayInShuffle, 1) != 0;
    track.rememberPosition = *entry.Le(at::kRememberPosition, 1) != 0;
    track.gaplessAlbum = *entry.Le(at::kGaplessAlbum, 1) != 0;
    track.pregap = u32(at::kPregap);
    track.postgap = u32(at::kPostgap);
    track.sampleCount = u32(at::kSampleCount);
    track.gaplessData = u32(at::kGaplessData);
    track.albumId = u32(at::kAlbumId);
    track.trackNumber = static_cast<std::uint16_t>(*entry.Le(at::kTrackNumber, 2));
    track.discNumber = static_cast<std::uint16_t>(*entry.Le(at::kDiscNumber, 2));
    track.dbId = *entry.Le(at::kDbId, 8);
    track.artistId = u32(at::kArtistId);
    content.tracks.push_back(std::move(track));
  }

  if (!HasTag(file, *playlistList, "hphs")) return std::nullopt;
  const auto playlistCount = file.Le(*playlistList + at::kCount, 4);
  const auto listLength = file.Le(*playlistList + at::kLength, 4);
  if (!playlistCount || !listLength || *listLength < 4 * *playlistCount) return std::nullopt;
  // The offsets end the record, whatever its header's length.
  const std::uint64_t offsets = *playlistList + *listLength - 4 * *playlistCount;
  // With a length of 72 and one playlist, the offsets start at 72 - 4 = 68, the usual 0x44. The
  // earlier length test keeps that subtraction from going below the record's start; this one makes
  // sure the record covers its own length and count.
  if (*listLength < at::kCount + 4 || !file.Holds(offsets, 4 * *playlistCount)) return std::nullopt;
  for (std::uint64_t i = 0; i < *playlistCount; ++i) {
    const std::uint64_t offset = *file.Le(offsets + 4 * i, 4);
    const auto count = file.Le(offset + at::kCount, 4);
    if (!HasTag(file, offset, "lphs") || !count || !file.Holds(offset + at::kEntries, 4 * *count)) {
      return std::nullopt;
    }
    SdPlaylist playlist;
    playlist.id = *file.Le(offset + at::kPlaylistId, 8);
    playlist.type = static_cast<std::uint32_t>(*file.Le(offset + at::kType, 4));
    playlist.tracks.reserve(static_cast<std::size_t>(*count));
    for (std::uint64_t j = 0; j < *count; ++j) {
      const auto place = static_cast<std::uint32_t>(*file.Le(offset + at::kEntries + 4 * j, 4));
      if (place >= content.tracks.size()) return std::nullopt;
      // The track loop above sets neither flag, so membership in a podcast or audiobook playlist
      // is what marks a track; one listed in both kinds gets both flags. The tracks must therefore
      // be read before the playlists.
      if (playlist.type == sd_playlist_type::kPodcasts) content.tracks[place].podcast = true;
      if (playlist.type == sd_playlist_type::kAudiobooks) content.tracks[place].audiobook = true;
      playlist.tracks.push_back(place);
    }
    content.playlists.push_back(std::move(playlist));
  }
  return content;
}

}  // namespace

// A format other than First is written in the second layout. nullopt means the content does not
// fit: too many tracks, too long a path or, in the second layout, a playlist place without a
// track.
std::optional<std::vector<std::byte>> WriteItunesSd(const SdContent& content, SdFormat format) {
  return format == SdFormat::First ? WriteFirst(content) : WriteSecond(content);
}

std::optional<SdFile> ReadItunesSd(std::span<const std::byte> file) {
  const bytes::View view(file);
  std::optional<SdContent> content;
  SdFile result;
  if (HasTag(view, 0, "bdhs")) {
    result.format = SdFormat::Second;
    content = ReadSecond(view);
  } else {
    const auto version = view.Be(first::at::kVersion, 3);
    // A file cut short before the version gives no value, which differs from both numbers and is
    // refused here too. Files of the older version are read in the same way, though WriteFirst
    // stores the newer number.
    if (version != first::kVersion && version != first::kOlderVersion) return std::nullopt;
    result.format = SdFormat::First;
    content = ReadFirst(view);
  }
  if (!content) return std::nullopt;
  result.content = std::move(*content);
  return result;
}

}  // namespace halyard::shuffle
