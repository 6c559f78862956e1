// The file a shuffle plays from, iPod_Control\iTunes\iTunesSD: the database's tracks (and, on
// the later shuffles, its playlists) in a form the shuffle's firmware reads without the database.
// Pure: bytes in, bytes out.
//
// Two forms. The first (1st and 2nd generation): an 18-byte header (24-bit big-endian track
// count, 0x010800, header length 18) and one 558-byte entry per track, the path in UTF-16LE.
// The second (3rd and 4th generation), little-endian throughout, every offset absolute: "bdhs",
// the track list "hths" with one "rths" per track, the playlist list "hphs" with one "lphs" per
// playlist, each naming its tracks by their place in the track list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace halyard::shuffle {

// The numbers SysInfoExtended's ShadowDBVersion gives them.
enum class SdFormat : std::uint8_t { First = 1, Second = 2 };

// What a shuffle's file says of a track. The first form keeps only the path, the times, the
// volume, the file type and the three flags.
struct SdTrack {
  std::u16string path;  // "/iPod_Control/Music/F00/ABCD.mp3"
  std::uint32_t startMs = 0;
  std::uint32_t stopMs = 0;  // 0: to the end
  std::int32_t volume = 0;   // the database's adjustment, -255..255
  std::uint32_t fileType = 1;
  std::uint32_t bookmarkMs = 0;
  bool playInShuffle = true;
  bool rememberPosition = false;
  bool gaplessAlbum = false;
  std::uint32_t pregap = 0;
  std::uint32_t postgap = 0;
  std::uint32_t sampleCount = 0;
  std::uint32_t gaplessData = 0;
  std::uint32_t albumId = 0;
  std::uint16_t trackNumber = 0;
  std::uint16_t discNumber = 0;
  std::uint64_t dbId = 0;
  std::uint32_t artistId = 0;
  // Neither is written per track; both are counted in the headers.
  bool podcast = false;
  bool audiobook = false;
  bool operator==(const SdTrack&) const = default;
};

namespace sd_file_type {
inline constexpr std::uint32_t kMp3 = 1;
inline constexpr std::uint32_t kAac = 2;
inline constexpr std::uint32_t kWav = 4;
}  // namespace sd_file_type

namespace sd_playlist_type {
inline constexpr std::uint32_t kMaster = 1;
inline constexpr std::uint32_t kNormal = 2;
inline constexpr std::uint32_t kPodcasts = 3;
inline constexpr std::uint32_t kAudiobooks = 4;
}  // namespace sd_playlist_type

struct SdPlaylist {
  std::uint32_t type = sd_playlist_type::kNormal;
  std::uint64_t id = 0;               // 0 on the master playlist
  std::vector<std::uint32_t> tracks;  // places in the track list
  bool operator==(const SdPlaylist&) const = default;
};

struct SdContent {
  std::vector<SdTrack> tracks;
  // Master first, podcasts last; none empty. The first form holds none.
  std::vector<SdPlaylist> playlists;
  std::uint8_t volumeLimit = 0;  // 0: none
  bool voiceOver = true;
  bool operator==(const SdContent&) const = default;
};

// The file of `content` in `format`; none when a path does not fit its entry (261 UTF-16 units
// in the first form, 255 UTF-8 bytes in the second), a playlist names a track that is not
// there, or the counts do not fit the fields (16.7 million tracks in the first form).
[[nodiscard]] std::optional<std::vector<std::byte>> WriteItunesSd(const SdContent& content,
                                                                  SdFormat format);

struct SdFile {
  SdFormat format = SdFormat::First;
  SdContent content;
};

// What `file` holds; none when it is neither form, or a count, length or offset points outside
// it. Tracks of the second form are marked podcast or audiobook by the playlists of those kinds
// that hold them.
[[nodiscard]] std::optional<SdFile> ReadItunesSd(std::span<const std::byte> file);

}  // namespace halyard::shuffle
