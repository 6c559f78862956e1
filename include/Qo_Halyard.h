/*
 * Qo_Halyard: put music and video onto an iPod mounted as a removable disk.
 *
 * The host's view of the library: the records that cross the boundary with their exact layout,
 * the result codes, the export ordinals, the progress message numbers and the function types
 * for GetProcAddress. Usable from C and C++. The version macros (QO_HALYARD_VERSION) come from
 * Qo_Halyard_version.h, which the build writes and installs beside this header.
 *
 * On Windows, ordinals 1 to 5 are exported without names: resolve them with
 * GetProcAddress(module, MAKEINTRESOURCEA(ordinal)), or link the import library.
 */
#ifndef QO_HALYARD_H
#define QO_HALYARD_H

#include <stddef.h>
#include <stdint.h>

#include "Qo_Halyard_version.h"

#ifdef _WIN32
#define QO_HALYARD_CALL __stdcall
typedef wchar_t QoChar; /* UTF-16 code unit */
#else
#define QO_HALYARD_CALL
#ifdef __cplusplus
typedef char16_t QoChar;
#else
#include <uchar.h>
typedef char16_t QoChar;
#endif
#endif

#if defined(_WIN32) && !defined(QO_HALYARD_BUILDING)
#define QO_HALYARD_API __declspec(dllimport)
#elif defined(_WIN32)
#define QO_HALYARD_API
#else
#define QO_HALYARD_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* A window handle (HWND) that receives progress messages; NULL for none. */
typedef void* QoWindow;

/* Properties of a media file on the computer: 96 bytes, little-endian. */
typedef struct MediaInfo {
  uint32_t fileType;        /* four-character code of the extension, first character lowest */
  uint32_t fileSize;        /* bytes, low 32 bits */
  uint32_t durationMs;      /* playing time, rounded */
  uint32_t totalBitRate;    /* bits per second of the media data (MP4) */
  uint32_t hasAudio;        /* 1 when the file carries audio */
  uint32_t hasVideo;        /* 1 when the file carries video */
  uint32_t sampleRate;      /* Hz */
  uint32_t channels;        /* audio channels */
  uint32_t audioCodec;      /* "MP3 " or "AAC ", else 0 */
  uint32_t isVbr;           /* 1 when the MP3 bit rate varies */
  uint32_t audioBitRate;    /* bits per second */
  uint32_t maxBitRate;      /* highest MP3 frame bit rate (variable bit rate only) */
  uint32_t audioDuration;   /* MP3: ms; MP4: audio track duration in movie time-scale units */
  uint32_t reserved;        /* always 0 */
  uint32_t width;           /* pixels */
  uint32_t height;          /* pixels */
  uint32_t videoCodec;      /* "XVID", "H264" or "H263", else 0 */
  int32_t videoBitRate;     /* bits per second; may be negative (total minus audio) */
  uint32_t videoFrameCount; /* sample count of the first time-to-sample entry */
  uint32_t gap76;           /* always 0 */
  double frameRate;         /* frames per second */
  uint32_t videoDuration;   /* video track duration in movie time-scale units */
  uint32_t gap92;           /* always 0 */
} MediaInfo;

/* One track on the device: 1032 bytes; arrays have a stride of 1032 bytes. */
typedef struct TrackEntry {
  int32_t trackId;        /* unique identifier of the track in the device database */
  int32_t fileSize;       /* bytes of the track's file on the device, low 32 bits */
  QoChar fileName[256];   /* title and extension, zero-terminated */
  QoChar devicePath[256]; /* full path on the device, from the drive root, zero-terminated */
} TrackEntry;

/* The device volume's size and free space, in units of 2^20 bytes. */
typedef struct DeviceSpace {
  int32_t totalMb;
  int32_t freeMb;
} DeviceSpace;

/* Extended records (ordinals 8 to 12). Each starts with structSize, which the caller sets to
   sizeof the record; every field stands at its natural alignment with no padding, so that the
   layout is the same on x86 and x64. Texts are zero-terminated and cut between characters. */

/* What a media file says about itself (KvGetFileTags, KvAddTrack): 5,168 bytes. */
typedef struct MediaTags {
  uint32_t structSize;     /* sizeof(MediaTags) */
  uint32_t mediaKind;      /* QO_MEDIA_KIND_* bits */
  uint32_t durationMs;     /* exact playing time: samples less encoder delay and padding */
  uint32_t encoderDelay;   /* samples, 0 when unknown */
  uint32_t encoderPadding; /* samples, 0 when unknown */
  int32_t year;
  int32_t trackNumber;
  int32_t trackCount;
  int32_t discNumber;
  int32_t discCount;
  int32_t bpm;
  uint32_t compilation; /* 0 or 1 */
  QoChar title[256];
  QoChar artist[256];
  QoChar albumArtist[256];
  QoChar album[256];
  QoChar genre[256];
  QoChar composer[256];
  QoChar comment[256];
  QoChar sortTitle[256];
  QoChar sortArtist[256];
  QoChar sortAlbum[256];
} MediaTags;

/* Which device this is and whether the library may write its database (KvGetDeviceInfo):
   856 bytes. */
typedef struct DeviceInfo {
  uint32_t structSize;      /* sizeof(DeviceInfo) */
  uint32_t family;          /* model family, 0 unknown */
  uint32_t generation;      /* generation within the family, 0 unknown */
  uint32_t signature;       /* QO_SIGNATURE_*: what the device needs beside a plain database */
  uint32_t databaseVersion; /* from the database header */
  uint32_t dataSetCount;
  uint32_t dataSetTypes[16]; /* in file order */
  uint32_t trackCount;
  uint32_t playlistCount;     /* playlists of the type-2 data set, the master included */
  uint32_t writable;          /* 1 when KvAddTrack and KvDeleteTrack rewrite this database */
  uint32_t notWritableReason; /* 0, or the result those would give: 3, 6, 8, 11 or 16 */
  uint32_t musicFolderCount;  /* folders F00, F01, ... present */
  uint32_t supportsVideo;
  int32_t totalMb;
  int32_t freeMb;
  QoChar root[16];
  QoChar modelNumber[32]; /* as the device states it */
  QoChar modelName[128];
  QoChar serialNumber[64];
  QoChar firewireGuid[64];    /* the signing key's source: 16 upper-case hex digits */
  QoChar firmwareVersion[64]; /* dotted, such as 1.1.2 */
} DeviceInfo;

/* One track with its metadata (KvListTracks, KvAddTrack): 3,656 bytes; arrays have a stride of
   the first entry's structSize. */
typedef struct TrackDetails {
  uint32_t structSize; /* sizeof(TrackDetails) */
  int32_t trackId;
  uint64_t databaseId;
  int32_t fileSize;
  uint32_t durationMs;
  uint32_t bitRate;    /* as the track record holds it: kbit/s */
  uint32_t sampleRate; /* Hz */
  uint32_t mediaKind;  /* QO_MEDIA_KIND_* bits */
  uint32_t fileType;   /* four-character code, as the track record holds it */
  int32_t year;
  int32_t trackNumber;
  int32_t trackCount;
  int32_t discNumber;
  int32_t discCount;
  uint32_t playCount;
  uint32_t rating;   /* 0 to 100 */
  uint32_t reserved; /* 0; keeps the texts 8-byte aligned */
  QoChar title[256];
  QoChar artist[256];
  QoChar albumArtist[256];
  QoChar album[256];
  QoChar genre[256];
  QoChar composer[256];
  QoChar devicePath[256]; /* full path on the device, from the drive root */
} TrackDetails;

/* One playlist of the device (KvListPlaylists): 536 bytes; arrays have a stride of the first
   entry's structSize. */
typedef struct PlaylistDetails {
  uint32_t structSize; /* sizeof(PlaylistDetails) */
  uint32_t kind;       /* QO_PLAYLIST_* */
  uint64_t playlistId;
  uint32_t trackCount; /* its items, repeats counted */
  uint32_t reserved;   /* 0 */
  QoChar name[256];
} PlaylistDetails;

#ifdef __cplusplus
#define QO_HALYARD_ASSERT(c, m) static_assert(c, m)
#else
#define QO_HALYARD_ASSERT(c, m) _Static_assert(c, m)
#endif
QO_HALYARD_ASSERT(sizeof(QoChar) == 2, "QoChar is a UTF-16 code unit");
QO_HALYARD_ASSERT(sizeof(MediaInfo) == 96, "MediaInfo is 96 bytes");
QO_HALYARD_ASSERT(offsetof(MediaInfo, fileSize) == 4, "MediaInfo layout");
QO_HALYARD_ASSERT(offsetof(MediaInfo, durationMs) == 8, "MediaInfo layout");
QO_HALYARD_ASSERT(offsetof(MediaInfo, totalBitRate) == 12, "MediaInfo layout");
QO_HALYARD_ASSERT(offsetof(MediaInfo, hasAudio) == 16, "MediaInfo layout");
QO_HALYARD_ASSERT(offsetof(MediaInfo, hasVideo) == 20, "MediaInfo layout");
QO_HALYARD_ASSERT(offsetof(MediaInfo, sampleRate) == 24, "MediaInfo layout");
QO_HALYARD_ASSERT(offsetof(MediaInfo, channels) == 28, "MediaInfo layout");
QO_HALYARD_ASSERT(offsetof(MediaInfo, audioCodec) == 32, "MediaInfo layout");
QO_HALYARD_ASSERT(offsetof(MediaInfo, isVbr) == 36, "MediaInfo layout");
QO_HALYARD_ASSERT(offsetof(MediaInfo, audioBitRate) == 40, "MediaInfo layout");
QO_HALYARD_ASSERT(offsetof(MediaInfo, maxBitRate) == 44, "MediaInfo layout");
QO_HALYARD_ASSERT(offsetof(MediaInfo, audioDuration) == 48, "MediaInfo layout");
QO_HALYARD_ASSERT(offsetof(MediaInfo, reserved) == 52, "MediaInfo layout");
QO_HALYARD_ASSERT(offsetof(MediaInfo, width) == 56, "MediaInfo layout");
QO_HALYARD_ASSERT(offsetof(MediaInfo, height) == 60, "MediaInfo layout");
QO_HALYARD_ASSERT(offsetof(MediaInfo, videoCodec) == 64, "MediaInfo layout");
QO_HALYARD_ASSERT(offsetof(MediaInfo, videoBitRate) == 68, "MediaInfo layout");
QO_HALYARD_ASSERT(offsetof(MediaInfo, videoFrameCount) == 72, "MediaInfo layout");
QO_HALYARD_ASSERT(offsetof(MediaInfo, gap76) == 76, "MediaInfo layout");
QO_HALYARD_ASSERT(offsetof(MediaInfo, frameRate) == 80, "MediaInfo layout");
QO_HALYARD_ASSERT(offsetof(MediaInfo, videoDuration) == 88, "MediaInfo layout");
QO_HALYARD_ASSERT(offsetof(MediaInfo, gap92) == 92, "MediaInfo layout");
QO_HALYARD_ASSERT(sizeof(TrackEntry) == 1032, "TrackEntry is 1032 bytes");
QO_HALYARD_ASSERT(offsetof(TrackEntry, fileSize) == 4, "TrackEntry layout");
QO_HALYARD_ASSERT(offsetof(TrackEntry, fileName) == 8, "TrackEntry layout");
QO_HALYARD_ASSERT(offsetof(TrackEntry, devicePath) == 520, "TrackEntry layout");
QO_HALYARD_ASSERT(sizeof(DeviceSpace) == 8, "DeviceSpace is 8 bytes");
QO_HALYARD_ASSERT(offsetof(DeviceSpace, freeMb) == 4, "DeviceSpace layout");
QO_HALYARD_ASSERT(sizeof(MediaTags) == 5168, "MediaTags is 5,168 bytes");
QO_HALYARD_ASSERT(offsetof(MediaTags, mediaKind) == 4, "MediaTags layout");
QO_HALYARD_ASSERT(offsetof(MediaTags, durationMs) == 8, "MediaTags layout");
QO_HALYARD_ASSERT(offsetof(MediaTags, encoderDelay) == 12, "MediaTags layout");
QO_HALYARD_ASSERT(offsetof(MediaTags, encoderPadding) == 16, "MediaTags layout");
QO_HALYARD_ASSERT(offsetof(MediaTags, year) == 20, "MediaTags layout");
QO_HALYARD_ASSERT(offsetof(MediaTags, trackNumber) == 24, "MediaTags layout");
QO_HALYARD_ASSERT(offsetof(MediaTags, trackCount) == 28, "MediaTags layout");
QO_HALYARD_ASSERT(offsetof(MediaTags, discNumber) == 32, "MediaTags layout");
QO_HALYARD_ASSERT(offsetof(MediaTags, discCount) == 36, "MediaTags layout");
QO_HALYARD_ASSERT(offsetof(MediaTags, bpm) == 40, "MediaTags layout");
QO_HALYARD_ASSERT(offsetof(MediaTags, compilation) == 44, "MediaTags layout");
QO_HALYARD_ASSERT(offsetof(MediaTags, title) == 48, "MediaTags layout");
QO_HALYARD_ASSERT(offsetof(MediaTags, artist) == 560, "MediaTags layout");
QO_HALYARD_ASSERT(offsetof(MediaTags, albumArtist) == 1072, "MediaTags layout");
QO_HALYARD_ASSERT(offsetof(MediaTags, album) == 1584, "MediaTags layout");
QO_HALYARD_ASSERT(offsetof(MediaTags, genre) == 2096, "MediaTags layout");
QO_HALYARD_ASSERT(offsetof(MediaTags, composer) == 2608, "MediaTags layout");
QO_HALYARD_ASSERT(offsetof(MediaTags, comment) == 3120, "MediaTags layout");
QO_HALYARD_ASSERT(offsetof(MediaTags, sortTitle) == 3632, "MediaTags layout");
QO_HALYARD_ASSERT(offsetof(MediaTags, sortArtist) == 4144, "MediaTags layout");
QO_HALYARD_ASSERT(offsetof(MediaTags, sortAlbum) == 4656, "MediaTags layout");
QO_HALYARD_ASSERT(sizeof(DeviceInfo) == 856, "DeviceInfo is 856 bytes");
QO_HALYARD_ASSERT(offsetof(DeviceInfo, family) == 4, "DeviceInfo layout");
QO_HALYARD_ASSERT(offsetof(DeviceInfo, generation) == 8, "DeviceInfo layout");
QO_HALYARD_ASSERT(offsetof(DeviceInfo, signature) == 12, "DeviceInfo layout");
QO_HALYARD_ASSERT(offsetof(DeviceInfo, databaseVersion) == 16, "DeviceInfo layout");
QO_HALYARD_ASSERT(offsetof(DeviceInfo, dataSetCount) == 20, "DeviceInfo layout");
QO_HALYARD_ASSERT(offsetof(DeviceInfo, dataSetTypes) == 24, "DeviceInfo layout");
QO_HALYARD_ASSERT(offsetof(DeviceInfo, trackCount) == 88, "DeviceInfo layout");
QO_HALYARD_ASSERT(offsetof(DeviceInfo, playlistCount) == 92, "DeviceInfo layout");
QO_HALYARD_ASSERT(offsetof(DeviceInfo, writable) == 96, "DeviceInfo layout");
QO_HALYARD_ASSERT(offsetof(DeviceInfo, notWritableReason) == 100, "DeviceInfo layout");
QO_HALYARD_ASSERT(offsetof(DeviceInfo, musicFolderCount) == 104, "DeviceInfo layout");
QO_HALYARD_ASSERT(offsetof(DeviceInfo, supportsVideo) == 108, "DeviceInfo layout");
QO_HALYARD_ASSERT(offsetof(DeviceInfo, totalMb) == 112, "DeviceInfo layout");
QO_HALYARD_ASSERT(offsetof(DeviceInfo, freeMb) == 116, "DeviceInfo layout");
QO_HALYARD_ASSERT(offsetof(DeviceInfo, root) == 120, "DeviceInfo layout");
QO_HALYARD_ASSERT(offsetof(DeviceInfo, modelNumber) == 152, "DeviceInfo layout");
QO_HALYARD_ASSERT(offsetof(DeviceInfo, modelName) == 216, "DeviceInfo layout");
QO_HALYARD_ASSERT(offsetof(DeviceInfo, serialNumber) == 472, "DeviceInfo layout");
QO_HALYARD_ASSERT(offsetof(DeviceInfo, firewireGuid) == 600, "DeviceInfo layout");
QO_HALYARD_ASSERT(offsetof(DeviceInfo, firmwareVersion) == 728, "DeviceInfo layout");
QO_HALYARD_ASSERT(sizeof(TrackDetails) == 3656, "TrackDetails is 3,656 bytes");
QO_HALYARD_ASSERT(offsetof(TrackDetails, trackId) == 4, "TrackDetails layout");
QO_HALYARD_ASSERT(offsetof(TrackDetails, databaseId) == 8, "TrackDetails layout");
QO_HALYARD_ASSERT(offsetof(TrackDetails, fileSize) == 16, "TrackDetails layout");
QO_HALYARD_ASSERT(offsetof(TrackDetails, durationMs) == 20, "TrackDetails layout");
QO_HALYARD_ASSERT(offsetof(TrackDetails, bitRate) == 24, "TrackDetails layout");
QO_HALYARD_ASSERT(offsetof(TrackDetails, sampleRate) == 28, "TrackDetails layout");
QO_HALYARD_ASSERT(offsetof(TrackDetails, mediaKind) == 32, "TrackDetails layout");
QO_HALYARD_ASSERT(offsetof(TrackDetails, fileType) == 36, "TrackDetails layout");
QO_HALYARD_ASSERT(offsetof(TrackDetails, year) == 40, "TrackDetails layout");
QO_HALYARD_ASSERT(offsetof(TrackDetails, trackNumber) == 44, "TrackDetails layout");
QO_HALYARD_ASSERT(offsetof(TrackDetails, trackCount) == 48, "TrackDetails layout");
QO_HALYARD_ASSERT(offsetof(TrackDetails, discNumber) == 52, "TrackDetails layout");
QO_HALYARD_ASSERT(offsetof(TrackDetails, discCount) == 56, "TrackDetails layout");
QO_HALYARD_ASSERT(offsetof(TrackDetails, playCount) == 60, "TrackDetails layout");
QO_HALYARD_ASSERT(offsetof(TrackDetails, rating) == 64, "TrackDetails layout");
QO_HALYARD_ASSERT(offsetof(TrackDetails, reserved) == 68, "TrackDetails layout");
QO_HALYARD_ASSERT(offsetof(TrackDetails, title) == 72, "TrackDetails layout");
QO_HALYARD_ASSERT(offsetof(TrackDetails, artist) == 584, "TrackDetails layout");
QO_HALYARD_ASSERT(offsetof(TrackDetails, albumArtist) == 1096, "TrackDetails layout");
QO_HALYARD_ASSERT(offsetof(TrackDetails, album) == 1608, "TrackDetails layout");
QO_HALYARD_ASSERT(offsetof(TrackDetails, genre) == 2120, "TrackDetails layout");
QO_HALYARD_ASSERT(offsetof(TrackDetails, composer) == 2632, "TrackDetails layout");
QO_HALYARD_ASSERT(offsetof(TrackDetails, devicePath) == 3144, "TrackDetails layout");
QO_HALYARD_ASSERT(sizeof(PlaylistDetails) == 536, "PlaylistDetails is 536 bytes");
QO_HALYARD_ASSERT(offsetof(PlaylistDetails, kind) == 4, "PlaylistDetails layout");
QO_HALYARD_ASSERT(offsetof(PlaylistDetails, playlistId) == 8, "PlaylistDetails layout");
QO_HALYARD_ASSERT(offsetof(PlaylistDetails, trackCount) == 16, "PlaylistDetails layout");
QO_HALYARD_ASSERT(offsetof(PlaylistDetails, reserved) == 20, "PlaylistDetails layout");
QO_HALYARD_ASSERT(offsetof(PlaylistDetails, name) == 24, "PlaylistDetails layout");
#undef QO_HALYARD_ASSERT

/* Export ordinals. 1 to 5 have no names; 6 and 7 are also exported by name. */
enum {
  QO_ORDINAL_GET_MUSIC_INFO = 1,
  QO_ORDINAL_DELETE_MUSIC = 2,
  QO_ORDINAL_WRITE_MUSIC = 3,
  QO_ORDINAL_GET_FILE_DURATION = 4,
  QO_ORDINAL_COPY_FILE = 5,
  QO_ORDINAL_GET_FILE_INFO = 6,
  QO_ORDINAL_GET_IPOD_GENERATION = 7,
  /* The extended exports, each also exported by name. */
  QO_ORDINAL_GET_FILE_TAGS = 8,
  QO_ORDINAL_GET_DEVICE_INFO = 9,
  QO_ORDINAL_LIST_TRACKS = 10,
  QO_ORDINAL_ADD_TRACK = 11,
  QO_ORDINAL_DELETE_TRACK = 12,
  /* Playlists. */
  QO_ORDINAL_LIST_PLAYLISTS = 13,
  QO_ORDINAL_GET_PLAYLIST_TRACKS = 14,
  QO_ORDINAL_CREATE_PLAYLIST = 15,
  QO_ORDINAL_UPDATE_PLAYLIST = 16,
  QO_ORDINAL_DELETE_PLAYLIST = 17
};

/* Progress messages: wParam 0 and lParam the percentage after each block; then wParam 100. */
enum {
  QO_ADD_PROGRESS_MESSAGE = 4026, /* sent by KvWriteMusicEx */
  QO_COPY_PROGRESS_MESSAGE = 4027 /* sent by KvCopyFile */
};

/* Results of KvWriteMusicEx. */
enum {
  QO_WRITE_OK = 0,
  QO_WRITE_BAD_ARGUMENT = 1, /* missing path or title, negative duration, source not opened */
  QO_WRITE_NO_SPACE = 2,     /* the device has too little free space for the file */
  QO_WRITE_COPY_FAILED = 3,
  QO_WRITE_NO_DEVICE = 4,   /* no device found, or its database does not open */
  QO_WRITE_NOT_WRITTEN = 5, /* folder not created, later database kind, or not rewritten */
  QO_WRITE_READ_FAILED = 6  /* the database was not read */
};

/* Results of KvDeleteMusicEx. */
enum {
  QO_DELETE_OK = 0,
  QO_DELETE_NO_DEVICE = 4,  /* no device found, or its database does not open */
  QO_DELETE_NOT_WRITTEN = 7 /* later database kind, damaged database, or not rewritten */
};

/* Results of KvGetIpodGeneration. */
enum {
  QO_GENERATION_NONE = -1,   /* no device, or its database cannot be opened or read */
  QO_GENERATION_EARLIER = 0, /* a database the library rewrites */
  QO_GENERATION_LATER = 1    /* more than four data sets: listed, never rewritten */
};

/* Results of the extended exports (KvGetDeviceInfo, KvAddTrack, KvDeleteTrack; KvListTracks
   returns the negated code of a failure). KvGetFileTags returns 1 or 0 like KvGetFileInfo. */
enum {
  QO_RESULT_OK = 0,
  QO_RESULT_BAD_ARGUMENT = 1,
  QO_RESULT_NO_SPACE = 2,
  QO_RESULT_COPY_FAILED = 3,
  QO_RESULT_NO_DEVICE = 4,
  QO_RESULT_NOT_REWRITTEN = 5, /* the rewrite failed and the previous database was put back */
  QO_RESULT_NOT_READ = 6,      /* the database is missing or was not read */
  QO_RESULT_UNSUPPORTED = 8,   /* the device needs what the library does not write */
  QO_RESULT_NOT_MEDIA = 9,     /* the source does not inspect as a media file */
  QO_RESULT_TOO_LARGE = 10,    /* the source is 4 GiB or larger */
  QO_RESULT_DAMAGED = 11,      /* the database is damaged: refused, nothing changed */
  QO_RESULT_NO_SUCH_TRACK = 12,
  QO_RESULT_PLAYLIST_FIXED = 13, /* the master's, a smart or the podcasts playlist's members */
  /* the device needs hash58 and its FireWire GUID is not found, or the one found does not
     reproduce the signature of the database on the device: refused, nothing changed */
  QO_RESULT_KEY_UNKNOWN = 16,
  QO_RESULT_CANNOT_PLAY = 17, /* the device cannot play this: a video on a model without video */
  QO_RESULT_CANCELLED = 18,   /* the host answered a progress message with QO_CANCEL_COPY */
  QO_RESULT_DEVICE_BUSY = 19  /* another program held the device for 10 s */
};

/* KvAddTrack's progress message 4026 answered with this value stops the copy (result 18). The
   other exports' copies go on whatever the window answers. */
#define QO_CANCEL_COPY 0x43414E43

/* Results of KvListTracks beside the count. */
enum {
  QO_LIST_NOT_READ = -1,         /* no device, or its database is missing or cannot be read */
  QO_LIST_BAD_SIZE = -2,         /* entries[0].structSize is not a size the library knows */
  QO_LIST_DAMAGED = -11,         /* the database is damaged */
  QO_LIST_NO_SUCH_PLAYLIST = -12 /* KvGetPlaylistTracks: no listed playlist has this id */
};

/* PlaylistDetails.kind. */
enum {
  QO_PLAYLIST_MASTER = 1, /* every track; its name is the device's name */
  QO_PLAYLIST_NORMAL = 2,
  QO_PLAYLIST_SMART = 3, /* members follow its rules */
  QO_PLAYLIST_PODCASTS = 4
};

/* MediaTags.mediaKind and TrackDetails.mediaKind: bits as the device stores them. */
enum {
  QO_MEDIA_KIND_MUSIC = 0x01,
  QO_MEDIA_KIND_MOVIE = 0x02,
  QO_MEDIA_KIND_PODCAST = 0x04,
  QO_MEDIA_KIND_AUDIOBOOK = 0x08,
  QO_MEDIA_KIND_MUSIC_VIDEO = 0x20,
  QO_MEDIA_KIND_TV_SHOW = 0x40
};

/* DeviceInfo.signature: what the device needs beside a plain database. */
enum {
  QO_SIGNATURE_NONE = 0,
  QO_SIGNATURE_HASH58 = 1,
  QO_SIGNATURE_HASH72 = 2,
  QO_SIGNATURE_HASH_AB = 3,
  QO_SIGNATURE_SHUFFLE = 4 /* plays from iTunesSD */
};
/* Model unknown and the database header gives no hint (a C enumerator cannot hold it). */
#define QO_SIGNATURE_UNKNOWN 0xFFFFFFFFu

/* Ordinal 1. entries NULL: maxCount < 0 counts the tracks, 0 reports space only. Otherwise lists
   up to maxCount tracks. -1 when no device is found or its database does not open. */
QO_HALYARD_API int32_t QO_HALYARD_CALL KvGetMusicInfoEx(const QoChar* drive, TrackEntry* entries,
                                                        int32_t maxCount, DeviceSpace* space);
/* Ordinal 2. Removes a track and its playlist items, then deletes its file. */
QO_HALYARD_API int32_t QO_HALYARD_CALL KvDeleteMusicEx(const QoChar* drive, int32_t trackId,
                                                       const QoChar* mediaPath, DeviceSpace* space);
/* Ordinal 3. Copies a media file onto the device and adds it as a new track. */
QO_HALYARD_API int32_t QO_HALYARD_CALL KvWriteMusicEx(const QoChar* sourcePath, const QoChar* title,
                                                      int32_t durationMs, const QoChar* drive,
                                                      TrackEntry* entry, QoWindow progressWindow,
                                                      DeviceSpace* space);
/* Ordinal 4. The file's duration in milliseconds, 0 when it cannot be inspected. */
QO_HALYARD_API int32_t QO_HALYARD_CALL KvGetFileDuration(const QoChar* path);
/* Ordinal 5. Copies any file with progress messages; 1 copied, 0 failed. */
QO_HALYARD_API int32_t QO_HALYARD_CALL KvCopyFile(const QoChar* sourcePath,
                                                  const QoChar* destinationPath,
                                                  QoWindow progressWindow);
/* Ordinal 6, "KvGetFileInfo". 1 and record filled, or 0 and record untouched. */
QO_HALYARD_API int32_t QO_HALYARD_CALL KvGetFileInfo(const QoChar* path, MediaInfo* record);
/* Ordinal 7, "KvGetIpodGeneration". 1 later kind, 0 earlier kind, -1 no answer. */
QO_HALYARD_API int32_t QO_HALYARD_CALL KvGetIpodGeneration(void);

/* Ordinal 8, "KvGetFileTags". 1 and record filled when the file inspects, or 0 and record
   untouched. */
QO_HALYARD_API int32_t QO_HALYARD_CALL KvGetFileTags(const QoChar* path, MediaTags* tags);
/* Ordinal 9, "KvGetDeviceInfo". QO_RESULT_OK with info filled, or a QO_RESULT_* code. */
QO_HALYARD_API int32_t QO_HALYARD_CALL KvGetDeviceInfo(const QoChar* drive, DeviceInfo* info);
/* Ordinal 10, "KvListTracks". The number of records filled (entries NULL: the track count), or a
   QO_LIST_* code. Reads the database only. */
QO_HALYARD_API int32_t QO_HALYARD_CALL KvListTracks(const QoChar* drive, TrackDetails* entries,
                                                    int32_t maxCount, DeviceSpace* space);
/* Ordinal 11, "KvAddTrack". Copies a media file onto the device and adds it with its metadata
   (tags NULL: read from the file). QO_RESULT_* code. */
QO_HALYARD_API int32_t QO_HALYARD_CALL KvAddTrack(const QoChar* sourcePath, const MediaTags* tags,
                                                  const QoChar* drive, TrackDetails* added,
                                                  QoWindow progressWindow, DeviceSpace* space);
/* Ordinal 12, "KvDeleteTrack". Removes a track from every playlist, then its file. QO_RESULT_*
   code. */
QO_HALYARD_API int32_t QO_HALYARD_CALL KvDeleteTrack(const QoChar* drive, int32_t trackId,
                                                     DeviceSpace* space);
/* Ordinal 13, "KvListPlaylists". The playlists the device shows, the master first: the number of
   records filled (entries NULL: the playlist count), or a QO_LIST_* code. */
QO_HALYARD_API int32_t QO_HALYARD_CALL KvListPlaylists(const QoChar* drive,
                                                       PlaylistDetails* entries, int32_t maxCount);
/* Ordinal 14, "KvGetPlaylistTracks". The track ids of a playlist's items in its order: the
   number filled (trackIds NULL: the item count), or a QO_LIST_* code. */
QO_HALYARD_API int32_t QO_HALYARD_CALL KvGetPlaylistTracks(const QoChar* drive, uint64_t playlistId,
                                                           int32_t* trackIds, int32_t maxCount);
/* Ordinal 15, "KvCreatePlaylist". A normal playlist of trackIds[0..count) in that order, its new
   id in playlistId. QO_RESULT_* code (12: a member names no track). */
QO_HALYARD_API int32_t QO_HALYARD_CALL KvCreatePlaylist(const QoChar* drive, const QoChar* name,
                                                        const int32_t* trackIds, int32_t count,
                                                        uint64_t* playlistId, DeviceSpace* space);
/* Ordinal 16, "KvUpdatePlaylist". Renames (name NULL: kept) and refills (count -1: kept; 0:
   emptied) a playlist. QO_RESULT_* code (12: no such playlist or track; 13: members of the
   master, a smart or the podcasts playlist). */
QO_HALYARD_API int32_t QO_HALYARD_CALL KvUpdatePlaylist(const QoChar* drive, uint64_t playlistId,
                                                        const QoChar* name, const int32_t* trackIds,
                                                        int32_t count, DeviceSpace* space);
/* Ordinal 17, "KvDeletePlaylist". Removes a playlist, never its tracks. QO_RESULT_* code (12: no
   such playlist; 13: the master playlist). */
QO_HALYARD_API int32_t QO_HALYARD_CALL KvDeletePlaylist(const QoChar* drive, uint64_t playlistId,
                                                        DeviceSpace* space);

/* Function types for GetProcAddress. */
typedef int32_t(QO_HALYARD_CALL* KvGetMusicInfoExFn)(const QoChar*, TrackEntry*, int32_t,
                                                     DeviceSpace*);
typedef int32_t(QO_HALYARD_CALL* KvDeleteMusicExFn)(const QoChar*, int32_t, const QoChar*,
                                                    DeviceSpace*);
typedef int32_t(QO_HALYARD_CALL* KvWriteMusicExFn)(const QoChar*, const QoChar*, int32_t,
                                                   const QoChar*, TrackEntry*, QoWindow,
                                                   DeviceSpace*);
typedef int32_t(QO_HALYARD_CALL* KvGetFileDurationFn)(const QoChar*);
typedef int32_t(QO_HALYARD_CALL* KvCopyFileFn)(const QoChar*, const QoChar*, QoWindow);
typedef int32_t(QO_HALYARD_CALL* KvGetFileInfoFn)(const QoChar*, MediaInfo*);
typedef int32_t(QO_HALYARD_CALL* KvGetIpodGenerationFn)(void);
typedef int32_t(QO_HALYARD_CALL* KvGetFileTagsFn)(const QoChar*, MediaTags*);
typedef int32_t(QO_HALYARD_CALL* KvGetDeviceInfoFn)(const QoChar*, DeviceInfo*);
typedef int32_t(QO_HALYARD_CALL* KvListTracksFn)(const QoChar*, TrackDetails*, int32_t,
                                                 DeviceSpace*);
typedef int32_t(QO_HALYARD_CALL* KvAddTrackFn)(const QoChar*, const MediaTags*, const QoChar*,
                                               TrackDetails*, QoWindow, DeviceSpace*);
typedef int32_t(QO_HALYARD_CALL* KvDeleteTrackFn)(const QoChar*, int32_t, DeviceSpace*);
typedef int32_t(QO_HALYARD_CALL* KvListPlaylistsFn)(const QoChar*, PlaylistDetails*, int32_t);
typedef int32_t(QO_HALYARD_CALL* KvGetPlaylistTracksFn)(const QoChar*, uint64_t, int32_t*, int32_t);
typedef int32_t(QO_HALYARD_CALL* KvCreatePlaylistFn)(const QoChar*, const QoChar*, const int32_t*,
                                                     int32_t, uint64_t*, DeviceSpace*);
typedef int32_t(QO_HALYARD_CALL* KvUpdatePlaylistFn)(const QoChar*, uint64_t, const QoChar*,
                                                     const int32_t*, int32_t, DeviceSpace*);
typedef int32_t(QO_HALYARD_CALL* KvDeletePlaylistFn)(const QoChar*, uint64_t, DeviceSpace*);

/* Correcting a track and setting up a blank device: ordinals 18 and 19, each also exported by
   name. */
enum { QO_ORDINAL_UPDATE_TRACK = 18, QO_ORDINAL_INIT_DEVICE = 19 };

/* KvInitDevice: the device already has an iTunesDB, or an iTunesDB.bak alone (nothing
   changed). */
enum { QO_RESULT_HAS_DATABASE = 14 };

/* KvUpdateTrack's fields: which parts of the MediaTags record (and the rating) to store. */
#define QO_FIELD_TITLE 0x00001u
#define QO_FIELD_ARTIST 0x00002u
#define QO_FIELD_ALBUM_ARTIST 0x00004u
#define QO_FIELD_ALBUM 0x00008u
#define QO_FIELD_GENRE 0x00010u
#define QO_FIELD_COMPOSER 0x00020u
#define QO_FIELD_COMMENT 0x00040u
#define QO_FIELD_SORT_TITLE 0x00080u
#define QO_FIELD_SORT_ARTIST 0x00100u
#define QO_FIELD_SORT_ALBUM 0x00200u
#define QO_FIELD_YEAR 0x00400u
#define QO_FIELD_TRACK 0x00800u /* trackNumber and trackCount */
#define QO_FIELD_DISC 0x01000u  /* discNumber and discCount */
#define QO_FIELD_BPM 0x02000u
#define QO_FIELD_COMPILATION 0x04000u
#define QO_FIELD_MEDIA_KIND 0x08000u
#define QO_FIELD_RATING 0x10000u /* the rating argument, 0 to 100 */

/* Ordinal 18, "KvUpdateTrack". Stores the parts of tags that fields names (and the rating,
   rounded down to whole stars of 20); an empty text loses its string record. updated (may be
   NULL) receives the track as KvListTracks lists it. QO_RESULT_* code. */
QO_HALYARD_API int32_t QO_HALYARD_CALL KvUpdateTrack(const QoChar* drive, int32_t trackId,
                                                     const MediaTags* tags, uint32_t fields,
                                                     int32_t rating, TrackDetails* updated,
                                                     DeviceSpace* space);

typedef int32_t(QO_HALYARD_CALL* KvUpdateTrackFn)(const QoChar*, int32_t, const MediaTags*,
                                                  uint32_t, int32_t, TrackDetails*, DeviceSpace*);

/* Ordinal 19, "KvInitDevice". Sets up a device that has an iPod_Control folder and no
   database: one with no track and the master playlist named name (NULL or empty: "iPod"),
   signed when the model needs it, the iTunesSD of a shuffle, and the model's music folders.
   QO_RESULT_* code (QO_RESULT_HAS_DATABASE: an iTunesDB or iTunesDB.bak is there, nothing
   changed). */
QO_HALYARD_API int32_t QO_HALYARD_CALL KvInitDevice(const QoChar* drive, const QoChar* name,
                                                    DeviceSpace* space);

typedef int32_t(QO_HALYARD_CALL* KvInitDeviceFn)(const QoChar*, const QoChar*, DeviceSpace*);

/* Cover art: ordinal 20, also exported by name. */
enum { QO_ORDINAL_SET_TRACK_ARTWORK = 20 };

/* KvSetTrackArtwork: no picture the library can read (not a JPEG, PNG or BMP, no embedded
   picture, wider or higher than 8,192 pixels, larger than 32 MiB). A picture for a device
   without a colour screen is QO_RESULT_CANNOT_PLAY. */
enum { QO_RESULT_NO_PICTURE = 15 };

/* Ordinal 20, "KvSetTrackArtwork". Gives the track its cover art from imagePath: a JPEG, PNG or
   BMP file, or an MP3 or MP4 file whose embedded picture is taken; imagePath NULL removes the
   track's art. The picture is scaled into each of the device's cover-art formats, appended to
   the .ithmb files and entered in the ArtworkDB, replaced together with the iTunesDB; tracks of
   one album with the same picture share one image on the models that share art. QO_RESULT_*
   code. */
QO_HALYARD_API int32_t QO_HALYARD_CALL KvSetTrackArtwork(const QoChar* drive, int32_t trackId,
                                                         const QoChar* imagePath,
                                                         DeviceSpace* space);

typedef int32_t(QO_HALYARD_CALL* KvSetTrackArtworkFn)(const QoChar*, int32_t, const QoChar*,
                                                      DeviceSpace*);

#ifdef __cplusplus
}
#endif

#endif /* QO_HALYARD_H */
