// What each export's results mean, so that every command reports a failure the same way: one line
// naming the export, the result code and its meaning, and a non-zero exit status.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace halyard::tool {

enum class Export : std::uint8_t {
  GetMusicInfo,       // ordinal 1
  DeleteMusic,        // ordinal 2
  WriteMusic,         // ordinal 3
  GetFileDuration,    // ordinal 4
  CopyFile,           // ordinal 5
  GetFileInfo,        // ordinal 6
  GetIpodGeneration,  // ordinal 7
  GetFileTags,        // ordinal 8
  GetDeviceInfo,      // ordinal 9
  ListTracks,         // ordinal 10
  AddTrack,           // ordinal 11
  DeleteTrack,        // ordinal 12
  ListPlaylists,      // ordinal 13
  GetPlaylistTracks,  // ordinal 14
  CreatePlaylist,     // ordinal 15
  UpdatePlaylist,     // ordinal 16
  DeletePlaylist,     // ordinal 17
  UpdateTrack,        // ordinal 18
  InitDevice,         // ordinal 19
  SetTrackArtwork,    // ordinal 20
};

// "KvWriteMusicEx".
const char* ExportName(Export which);

// The documented meaning of `result` for that export, such as "the device has too little free
// space for the file"; "an undocumented result" for a value the export never returns.
std::string ResultMeaning(Export which, std::int32_t result);

// True when `result` is one of the export's failure results.
bool IsFailure(Export which, std::int32_t result);

// Prints "halyard: <action>: KvWriteMusicEx returned 2 (the device has too little free space for
// the file)" to stderr and returns the exit status for a failed call (1).
int FailWithResult(Export which, std::int32_t result, std::string_view action);

}  // namespace halyard::tool
