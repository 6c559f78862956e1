#include "shuffle/shuffle_content.h"

#include <string_view>
#include <unordered_map>

#include "device/identify_device.h"
#include "itdb/layout.h"

namespace halyard::shuffle {
namespace {

namespace model = itdb::model;

// The file type codes the firmware knows, from the database's four-character code (first
// letter highest), else from the extension; MP3 when neither tells.
std::uint32_t FileTypeOf(std::uint32_t code, std::u16string_view path) {
  const auto letters = [](std::string_view text) {
    return static_cast<std::uint32_t>(text[0]) << 24 | static_cast<std::uint32_t>(text[1]) << 16 |
           static_cast<std::uint32_t>(text[2]) << 8 | static_cast<std::uint32_t>(text[3]);
  };
  for (const std::string_view aac : {"M4A ", "M4B ", "M4P ", "MP4 ", "AAC "}) {
    if (code == letters(aac)) return sd_file_type::kAac;
  }
  if (code == letters("WAV ")) return sd_file_type::kWav;
  if (code == letters("MP3 ")) return sd_file_type::kMp3;
  const auto dot = path.rfind(u'.');
  if (dot != std::u16string_view::npos) {
    std::u16string extension;
    for (const char16_t unit : path.substr(dot + 1)) {
      extension += unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + 0x20) : unit;
    }
    if (extension == u"m4a" || extension == u"m4b" || extension == u"m4p" || extension == u"mp4" ||
        extension == u"aac") {
      return sd_file_type::kAac;
    }
    if (extension == u"wav") return sd_file_type::kWav;
  }
  return sd_file_type::kMp3;
}

SdTrack TrackOf(const model::Record& record) {
  const auto u32 = [&](std::size_t at) { return record.U32(at).value_or(0); };
  const auto u8 = [&](std::size_t at) { return record.U8(at).value_or(0); };
  SdTrack track;
  for (const char16_t unit : model::ChildText(record, itdb::mhod::kTypeLocation)) {
    track.path += unit == u':' ? u'/' : unit;
  }
  track.startMs = u32(itdb::mhit::kStartMs);
  track.stopMs = u32(itdb::mhit::kStopMs);
  track.volume = static_cast<std::int32_t>(u32(itdb::mhit::kVolume));
  track.fileType = FileTypeOf(u32(itdb::mhit::kFileType), track.path);
  track.bookmarkMs = u32(itdb::mhit::kBookmarkMs);
  track.playInShuffle = u8(itdb::mhit::kSkipWhenShuffling) == 0;
  track.rememberPosition = u8(itdb::mhit::kRememberPosition) != 0;
  track.gaplessAlbum = record.U16(itdb::mhit::kGaplessAlbum).value_or(0) != 0;
  track.pregap = u32(itdb::mhit::kPregap);
  track.postgap = u32(itdb::mhit::kPostgap);
  track.sampleCount = static_cast<std::uint32_t>(record.U64(itdb::mhit::kSampleCount).value_or(0));
  track.gaplessData = u32(itdb::mhit::kGaplessData);
  track.albumId = u32(itdb::mhit::kAlbumId);
  track.trackNumber = static_cast<std::uint16_t>(u32(itdb::mhit::kTrackNumber));
  track.discNumber = static_cast<std::uint16_t>(u32(itdb::mhit::kDiscNumber));
  track.dbId = record.U64(itdb::mhit::kDbId).value_or(0);
  track.artistId = u32(itdb::mhit::kArtistId);
  const std::uint32_t kind = u32(itdb::mhit::kMediaType);
  track.podcast = (kind & itdb::mhit::kMediaTypePodcast) != 0;
  track.audiobook = (kind & itdb::mhit::kMediaTypeAudiobook) != 0;
  return track;
}

}  // namespace

SdContent ContentOf(const model::Database& database) {
  SdContent content;
  std::unordered_map<std::uint32_t, std::uint32_t> placeOf;  // unique id to place
  if (const model::Record* tracks = model::TrackList(database)) {
    for (const model::Record& record : tracks->children) {
      if (record.kind != model::Kind::Track) continue;
      placeOf.emplace(record.U32(itdb::mhit::kUniqueId).value_or(0),
                      static_cast<std::uint32_t>(content.tracks.size()));
      content.tracks.push_back(TrackOf(record));
    }
  }
  const model::Record* playlists = model::FindList(database, model::data_set::kPlaylists);
  if (playlists == nullptr) return content;
  std::vector<SdPlaylist> master, normal, podcasts;
  for (const model::Record& record : playlists->children) {
    if (record.kind != model::Kind::Playlist) continue;
    SdPlaylist playlist;
    if (model::IsMaster(record)) {
      playlist.type = sd_playlist_type::kMaster;
    } else {
      playlist.type = record.U8(itdb::mhyp::kPodcastFlag).value_or(0) == 1
                          ? sd_playlist_type::kPodcasts
                          : sd_playlist_type::kNormal;
      playlist.id = record.U64(itdb::mhyp::kPlaylistId).value_or(0);
    }
    for (const model::Record& item : model::PlaylistItems(record)) {
      const auto found = placeOf.find(item.U32(itdb::mhip::kTrackId).value_or(0));
      if (found != placeOf.end()) playlist.tracks.push_back(found->second);
    }
    if (playlist.tracks.empty()) continue;
    auto& group = playlist.type == sd_playlist_type::kMaster     ? master
                  : playlist.type == sd_playlist_type::kPodcasts ? podcasts
                                                                 : normal;
    group.push_back(std::move(playlist));
  }
  for (auto* group : {&master, &normal, &podcasts}) {
    for (SdPlaylist& playlist : *group) content.playlists.push_back(std::move(playlist));
  }
  return content;
}

std::optional<SdFormat> FormatFor(const device::DeviceIdentity& identity) {
  if (identity.shadowDbVersion == 1u) return SdFormat::First;
  if (identity.shadowDbVersion == 2u) return SdFormat::Second;
  const device::Identified identified = device::IdentifyDevice(identity);
  if (identified.family != device::Family::Shuffle) return std::nullopt;
  if (identified.generation == 1 || identified.generation == 2) return SdFormat::First;
  if (identified.generation == 3 || identified.generation == 4) return SdFormat::Second;
  return std::nullopt;
}

}  // namespace halyard::shuffle
