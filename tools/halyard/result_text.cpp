#include "result_text.h"

#include <cstdio>
#include <initializer_list>
#include <span>

#include "Qo_Halyard.h"

namespace halyard::tool {
namespace {

struct Meaning {
  std::int32_t result;
  bool failure;
  const char* text;
};

// Each export's results as the header documents them. The listing's non-negative results are
// counts and are not in its table.
constexpr Meaning kWriteMusic[] = {
    {QO_WRITE_OK, false, "added"},
    {QO_WRITE_BAD_ARGUMENT, true,
     "missing path or title, negative duration, the media file does not open, or its path on "
     "the device would be too long"},
    {QO_WRITE_NO_SPACE, true, "the device has too little free space for the file"},
    {QO_WRITE_COPY_FAILED, true, "the copy onto the device failed"},
    {QO_WRITE_NO_DEVICE, true, "no device found, or its database does not open"},
    {QO_WRITE_NOT_WRITTEN, true,
     "a music folder was not created, the database is of the later kind, or it was not "
     "rewritten"},
    {QO_WRITE_READ_FAILED, true, "the database was not read"},
};
constexpr Meaning kDeleteMusic[] = {
    {QO_DELETE_OK, false, "deleted"},
    {QO_DELETE_NO_DEVICE, true, "no device found, or its database does not open"},
    {QO_DELETE_NOT_WRITTEN, true,
     "the database is of the later kind or damaged, or it was not rewritten"},
};
constexpr Meaning kGetMusicInfo[] = {
    {QO_LIST_NOT_READ, true, "no device found, or its database does not open"},
};
constexpr Meaning kGetIpodGeneration[] = {
    {QO_GENERATION_NONE, true, "no device found, or its database cannot be opened or read"},
    {QO_GENERATION_EARLIER, false, "a database of the earlier kind, which the library rewrites"},
    {QO_GENERATION_LATER, false,
     "a database of the later kind (more than four data sets): listed, never rewritten"},
};
constexpr Meaning kGetFileInfo[] = {
    {0, true, "the file does not open or is not an MP3, MP4, M4A or M4V file it can inspect"},
    {1, false, "inspected"},
};
constexpr Meaning kGetFileTags[] = {
    {0, true,
     "the file does not open or is not an MP3, MP4, M4A, M4B or M4V file it can inspect, or the "
     "record's structSize is wrong"},
    {1, false, "read"},
};
constexpr Meaning kGetFileDuration[] = {
    {0, true, "the file cannot be inspected (or lasts less than half a millisecond)"},
};
constexpr Meaning kCopyFile[] = {
    {0, true, "a file does not open, or a read or write failed during the copy"},
    {1, false, "copied"},
};

// The extended exports share their codes. The writers give the same results the same meaning:
// their shared table, with each writer's own table (looked up first) holding its success and
// only the results whose meaning differs or that it alone gives.
constexpr const char* kBusyText = "another program is writing the device; nothing changed";
constexpr const char* kNoSuchTrackText = "no track has this identifier; nothing changed";

constexpr Meaning kWriterShared[] = {
    {QO_RESULT_BAD_ARGUMENT, true, "a bad argument"},
    {QO_RESULT_NO_DEVICE, true, "no device found"},
    {QO_RESULT_NOT_REWRITTEN, true, "the database was not rewritten; the previous one is back"},
    {QO_RESULT_NOT_READ, true, "the database is missing or was not read"},
    {QO_RESULT_UNSUPPORTED, true,
     "the device needs what the library does not write (hash72, hashAB or iTunesSD)"},
    {QO_RESULT_DAMAGED, true, "the database is damaged; nothing changed"},
    {QO_RESULT_KEY_UNKNOWN, true,
     "the device's signing key is unknown (no FireWire GUID found, or it does not reproduce the "
     "signature on the device); nothing changed"},
    {QO_RESULT_DEVICE_BUSY, true, kBusyText},
};

constexpr Meaning kGetDeviceInfo[] = {
    {QO_RESULT_OK, false, "described"},
    {QO_RESULT_BAD_ARGUMENT, true,
     "no record, a record size the library does not know, or a drive longer than a root"},
    {QO_RESULT_NO_DEVICE, true, "no device found, or the drive is no device"},
};
constexpr Meaning kAddTrack[] = {
    {QO_RESULT_OK, false, "added"},
    {QO_RESULT_NO_SPACE, true, "the device has too little free space for the file"},
    {QO_RESULT_COPY_FAILED, true, "the copy onto the device failed"},
    {QO_RESULT_NOT_MEDIA, true, "the source is not a media file the library can inspect"},
    {QO_RESULT_TOO_LARGE, true, "the source is 4 GiB or larger"},
    {QO_RESULT_CANNOT_PLAY, true, "the device cannot play video; nothing changed"},
    {QO_RESULT_CANCELLED, true, "cancelled; the partial copy was removed and nothing changed"},
};
constexpr Meaning kDeleteTrack[] = {
    {QO_RESULT_OK, false, "deleted"},
    {QO_RESULT_NO_SUCH_TRACK, true, kNoSuchTrackText},
};
constexpr Meaning kUpdateTrack[] = {
    {QO_RESULT_OK, false, "updated"},
    {QO_RESULT_NO_SUCH_TRACK, true, kNoSuchTrackText},
};

// KvSetTrackArtwork writes the ArtworkDB and its pictures beside the database.
constexpr Meaning kSetTrackArtwork[] = {
    {QO_RESULT_OK, false, "done"},
    {QO_RESULT_NOT_REWRITTEN, true,
     "the ArtworkDB or the database was not rewritten; the previous ones are back"},
    {QO_RESULT_DAMAGED, true, "the database or the ArtworkDB is damaged; nothing changed"},
    {QO_RESULT_NO_SUCH_TRACK, true, kNoSuchTrackText},
    {QO_RESULT_NO_PICTURE, true,
     "no picture the library can read (not a JPEG, PNG or BMP, no picture inside the song, "
     "wider or higher than 8,192 pixels, or larger than 32 MiB); nothing changed"},
    {QO_RESULT_CANNOT_PLAY, true,
     "the device has no colour screen and shows no cover art; nothing changed"},
};

// KvInitDevice writes a database where there is none: its own table holds all its results.
constexpr Meaning kInitDevice[] = {
    {QO_RESULT_OK, false, "set up"},
    {QO_RESULT_BAD_ARGUMENT, true, "no drive given, or a drive longer than a root"},
    {QO_RESULT_NO_DEVICE, true, "the drive holds no iPod_Control folder"},
    {QO_RESULT_NOT_REWRITTEN, true,
     "a folder or the database was not written; no database is left"},
    {QO_RESULT_UNSUPPORTED, true,
     "the device needs what the library does not write (hash72 or hashAB)"},
    {QO_RESULT_HAS_DATABASE, true, "the device already has a database; nothing changed"},
    {QO_RESULT_KEY_UNKNOWN, true,
     "the device needs a signed database and its signing key (the FireWire GUID) is not found; "
     "nothing changed"},
    {QO_RESULT_DEVICE_BUSY, true, kBusyText},
};

constexpr Meaning kListTracks[] = {
    {QO_LIST_NOT_READ, true, "no device, or its database is missing or cannot be read"},
    {QO_LIST_BAD_SIZE, true, "the record size is not one the library knows"},
    {QO_LIST_DAMAGED, true, "the database is damaged"},
};

constexpr Meaning kListPlaylists[] = {
    {QO_LIST_NOT_READ, true, "no device, or its database is missing or cannot be read"},
    {QO_LIST_BAD_SIZE, true, "the record size is not one the library knows"},
    {QO_LIST_DAMAGED, true, "the database is damaged"},
};
constexpr Meaning kGetPlaylistTracks[] = {
    {QO_LIST_NOT_READ, true, "no device, or its database is missing or cannot be read"},
    {QO_LIST_DAMAGED, true, "the database is damaged"},
    {QO_LIST_NO_SUCH_PLAYLIST, true, "no playlist has this id"},
};

// What the playlist writers share beside the writers' table; each one's own table comes first.
constexpr Meaning kPlaylistWrite[] = {
    {QO_RESULT_OK, false, "done"},
    {QO_RESULT_DAMAGED, true, "the database is damaged or holds no playlists; nothing changed"},
};
constexpr Meaning kCreatePlaylist[] = {
    {QO_RESULT_NO_SUCH_TRACK, true, "a member names no track; nothing changed"},
};
constexpr Meaning kUpdatePlaylist[] = {
    {QO_RESULT_NO_SUCH_TRACK, true,
     "no playlist has this id, or a member names no track; nothing changed"},
    {QO_RESULT_PLAYLIST_FIXED, true,
     "the members of the master, a smart or the podcasts playlist, and any playlist without an "
     "id of its own, are not changed this way; nothing changed"},
};
constexpr Meaning kDeletePlaylist[] = {
    {QO_RESULT_NO_SUCH_TRACK, true, "no playlist has this id; nothing changed"},
    {QO_RESULT_PLAYLIST_FIXED, true,
     "the master playlist, and any playlist without an id of its own, is not deleted; nothing "
     "changed"},
};

// The meaning of `result` in the first of `tables` that lists it.
const Meaning* Find(std::initializer_list<std::span<const Meaning>> tables, std::int32_t result) {
  for (const auto table : tables) {
    for (const auto& meaning : table) {
      if (meaning.result == result) return &meaning;
    }
  }
  return nullptr;
}

const Meaning* Lookup(Export which, std::int32_t result) {
  switch (which) {
    case Export::GetMusicInfo:
      return Find({kGetMusicInfo}, result);
    case Export::DeleteMusic:
      return Find({kDeleteMusic}, result);
    case Export::WriteMusic:
      return Find({kWriteMusic}, result);
    case Export::GetFileDuration:
      return Find({kGetFileDuration}, result);
    case Export::CopyFile:
      return Find({kCopyFile}, result);
    case Export::GetFileInfo:
      return Find({kGetFileInfo}, result);
    case Export::GetIpodGeneration:
      return Find({kGetIpodGeneration}, result);
    case Export::GetFileTags:
      return Find({kGetFileTags}, result);
    case Export::GetDeviceInfo:
      return Find({kGetDeviceInfo}, result);
    case Export::AddTrack:
      return Find({kAddTrack, kWriterShared}, result);
    case Export::DeleteTrack:
      return Find({kDeleteTrack, kWriterShared}, result);
    case Export::UpdateTrack:
      return Find({kUpdateTrack, kWriterShared}, result);
    case Export::ListTracks:
      return Find({kListTracks}, result);
    case Export::ListPlaylists:
      return Find({kListPlaylists}, result);
    case Export::GetPlaylistTracks:
      return Find({kGetPlaylistTracks}, result);
    case Export::CreatePlaylist:
      return Find({kCreatePlaylist, kPlaylistWrite, kWriterShared}, result);
    case Export::UpdatePlaylist:
      return Find({kUpdatePlaylist, kPlaylistWrite, kWriterShared}, result);
    case Export::DeletePlaylist:
      return Find({kDeletePlaylist, kPlaylistWrite, kWriterShared}, result);
    case Export::InitDevice:
      return Find({kInitDevice}, result);
    case Export::SetTrackArtwork:
      return Find({kSetTrackArtwork, kWriterShared}, result);
  }
  return nullptr;
}

}  // namespace

const char* ExportName(Export which) {
  switch (which) {
    case Export::GetMusicInfo:
      return "KvGetMusicInfoEx";
    case Export::DeleteMusic:
      return "KvDeleteMusicEx";
    case Export::WriteMusic:
      return "KvWriteMusicEx";
    case Export::GetFileDuration:
      return "KvGetFileDuration";
    case Export::CopyFile:
      return "KvCopyFile";
    case Export::GetFileInfo:
      return "KvGetFileInfo";
    case Export::GetIpodGeneration:
      return "KvGetIpodGeneration";
    case Export::GetFileTags:
      return "KvGetFileTags";
    case Export::GetDeviceInfo:
      return "KvGetDeviceInfo";
    case Export::AddTrack:
      return "KvAddTrack";
    case Export::DeleteTrack:
      return "KvDeleteTrack";
    case Export::UpdateTrack:
      return "KvUpdateTrack";
    case Export::ListTracks:
      return "KvListTracks";
    case Export::ListPlaylists:
      return "KvListPlaylists";
    case Export::GetPlaylistTracks:
      return "KvGetPlaylistTracks";
    case Export::CreatePlaylist:
      return "KvCreatePlaylist";
    case Export::UpdatePlaylist:
      return "KvUpdatePlaylist";
    case Export::DeletePlaylist:
      return "KvDeletePlaylist";
    case Export::InitDevice:
      return "KvInitDevice";
    case Export::SetTrackArtwork:
      return "KvSetTrackArtwork";
  }
  return "?";
}

std::string ResultMeaning(Export which, std::int32_t result) {
  if (const Meaning* meaning = Lookup(which, result)) return meaning->text;
  if ((which == Export::GetMusicInfo || which == Export::ListTracks) && result >= 0) {
    return "a track count";
  }
  if (which == Export::ListPlaylists && result >= 0) return "a playlist count";
  if (which == Export::GetPlaylistTracks && result >= 0) return "an item count";
  if (which == Export::GetFileDuration && result > 0) return "a duration in milliseconds";
  return "an undocumented result";
}

bool IsFailure(Export which, std::int32_t result) {
  if (const Meaning* meaning = Lookup(which, result)) return meaning->failure;
  if (which == Export::GetMusicInfo || which == Export::ListTracks ||
      which == Export::ListPlaylists || which == Export::GetPlaylistTracks) {
    return result < 0;
  }
  if (which == Export::GetFileDuration) return result < 0;
  return true;  // a result outside the documented set is a fault of the library
}

namespace {

// What the user can do about a failure whose cause is plain.
const char* Hint(Export which, std::int32_t result) {
  const bool extended = which == Export::AddTrack || which == Export::DeleteTrack ||
                        which == Export::UpdateTrack || which == Export::CreatePlaylist ||
                        which == Export::UpdatePlaylist || which == Export::DeletePlaylist ||
                        which == Export::SetTrackArtwork;
  const bool listing = which == Export::ListTracks || which == Export::ListPlaylists ||
                       which == Export::GetPlaylistTracks;
  if ((extended && result == QO_RESULT_NOT_READ) || (listing && result == QO_LIST_NOT_READ)) {
    return "; 'halyard doctor' looks for the cause, 'halyard init DIR' makes a blank device";
  }
  // The doctor looks the database over, not the ArtworkDB, which KvSetTrackArtwork's 11 may mean.
  if ((extended && which != Export::SetTrackArtwork && result == QO_RESULT_DAMAGED) ||
      (listing && result == QO_LIST_DAMAGED)) {
    return "; 'halyard doctor' tells more";
  }
  if (extended && result == QO_RESULT_NO_DEVICE) {
#ifdef _WIN32
    return "; is the device connected? --drive E:\\ names its drive";
#else
    return "; --device DIR names the device's folder";
#endif
  }
  return "";
}

}  // namespace

int FailWithResult(Export which, std::int32_t result, std::string_view action) {
  std::fprintf(stderr, "halyard: %.*s: %s returned %d (%s)%s\n", static_cast<int>(action.size()),
               action.data(), ExportName(which), result, ResultMeaning(which, result).c_str(),
               Hint(which, result));
  return 1;
}

}  // namespace halyard::tool
