/* Prints the layout of every record of Qo_Halyard.h as the C compiler lays it out, one line per
   record ("MediaInfo 96": its size) and per field ("MediaInfo.fileSize 4 4": its offset and
   size), in declaration order. The binding tests compare their own records with these numbers,
   so that they follow the header and not a copy of it. */
#include <stddef.h>
#include <stdio.h>

#include "Qo_Halyard.h"

#define RECORD(type) printf("%s %u\n", #type, (unsigned)sizeof(type))
#define FIELD(type, field)                                                \
  printf("%s.%s %u %u\n", #type, #field, (unsigned)offsetof(type, field), \
         (unsigned)sizeof(((type*)0)->field))

int main(void) {
  RECORD(MediaInfo);
  FIELD(MediaInfo, fileType);
  FIELD(MediaInfo, fileSize);
  FIELD(MediaInfo, durationMs);
  FIELD(MediaInfo, totalBitRate);
  FIELD(MediaInfo, hasAudio);
  FIELD(MediaInfo, hasVideo);
  FIELD(MediaInfo, sampleRate);
  FIELD(MediaInfo, channels);
  FIELD(MediaInfo, audioCodec);
  FIELD(MediaInfo, isVbr);
  FIELD(MediaInfo, audioBitRate);
  FIELD(MediaInfo, maxBitRate);
  FIELD(MediaInfo, audioDuration);
  FIELD(MediaInfo, reserved);
  FIELD(MediaInfo, width);
  FIELD(MediaInfo, height);
  FIELD(MediaInfo, videoCodec);
  FIELD(MediaInfo, videoBitRate);
  FIELD(MediaInfo, videoFrameCount);
  FIELD(MediaInfo, gap76);
  FIELD(MediaInfo, frameRate);
  FIELD(MediaInfo, videoDuration);
  FIELD(MediaInfo, gap92);

  RECORD(TrackEntry);
  FIELD(TrackEntry, trackId);
  FIELD(TrackEntry, fileSize);
  FIELD(TrackEntry, fileName);
  FIELD(TrackEntry, devicePath);

  RECORD(DeviceSpace);
  FIELD(DeviceSpace, totalMb);
  FIELD(DeviceSpace, freeMb);

  RECORD(MediaTags);
  FIELD(MediaTags, structSize);
  FIELD(MediaTags, mediaKind);
  FIELD(MediaTags, durationMs);
  FIELD(MediaTags, encoderDelay);
  FIELD(MediaTags, encoderPadding);
  FIELD(MediaTags, year);
  FIELD(MediaTags, trackNumber);
  FIELD(MediaTags, trackCount);
  FIELD(MediaTags, discNumber);
  FIELD(MediaTags, discCount);
  FIELD(MediaTags, bpm);
  FIELD(MediaTags, compilation);
  FIELD(MediaTags, title);
  FIELD(MediaTags, artist);
  FIELD(MediaTags, albumArtist);
  FIELD(MediaTags, album);
  FIELD(MediaTags, genre);
  FIELD(MediaTags, composer);
  FIELD(MediaTags, comment);
  FIELD(MediaTags, sortTitle);
  FIELD(MediaTags, sortArtist);
  FIELD(MediaTags, sortAlbum);

  RECORD(DeviceInfo);
  FIELD(DeviceInfo, structSize);
  FIELD(DeviceInfo, family);
  FIELD(DeviceInfo, generation);
  FIELD(DeviceInfo, signature);
  FIELD(DeviceInfo, databaseVersion);
  FIELD(DeviceInfo, dataSetCount);
  FIELD(DeviceInfo, dataSetTypes);
  FIELD(DeviceInfo, trackCount);
  FIELD(DeviceInfo, playlistCount);
  FIELD(DeviceInfo, writable);
  FIELD(DeviceInfo, notWritableReason);
  FIELD(DeviceInfo, musicFolderCount);
  FIELD(DeviceInfo, supportsVideo);
  FIELD(DeviceInfo, totalMb);
  FIELD(DeviceInfo, freeMb);
  FIELD(DeviceInfo, root);
  FIELD(DeviceInfo, modelNumber);
  FIELD(DeviceInfo, modelName);
  FIELD(DeviceInfo, serialNumber);
  FIELD(DeviceInfo, firewireGuid);
  FIELD(DeviceInfo, firmwareVersion);

  RECORD(TrackDetails);
  FIELD(TrackDetails, structSize);
  FIELD(TrackDetails, trackId);
  FIELD(TrackDetails, databaseId);
  FIELD(TrackDetails, fileSize);
  FIELD(TrackDetails, durationMs);
  FIELD(TrackDetails, bitRate);
  FIELD(TrackDetails, sampleRate);
  FIELD(TrackDetails, mediaKind);
  FIELD(TrackDetails, fileType);
  FIELD(TrackDetails, year);
  FIELD(TrackDetails, trackNumber);
  FIELD(TrackDetails, trackCount);
  FIELD(TrackDetails, discNumber);
  FIELD(TrackDetails, discCount);
  FIELD(TrackDetails, playCount);
  FIELD(TrackDetails, rating);
  FIELD(TrackDetails, reserved);
  FIELD(TrackDetails, title);
  FIELD(TrackDetails, artist);
  FIELD(TrackDetails, albumArtist);
  FIELD(TrackDetails, album);
  FIELD(TrackDetails, genre);
  FIELD(TrackDetails, composer);
  FIELD(TrackDetails, devicePath);

  RECORD(PlaylistDetails);
  FIELD(PlaylistDetails, structSize);
  FIELD(PlaylistDetails, kind);
  FIELD(PlaylistDetails, playlistId);
  FIELD(PlaylistDetails, trackCount);
  FIELD(PlaylistDetails, reserved);
  FIELD(PlaylistDetails, name);
  return 0;
}
