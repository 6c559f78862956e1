/*
 * Qo_Halyard: put music and video onto an iPod mounted as a removable disk.
 *
 * The host's view of the library: the records that cross the boundary with their exact layout,
 * the result codes, the export ordinals, the progress message numbers and the function types
 * for GetProcAddress. Usable from C and C++.
 *
 * On Windows, ordinals 1 to 5 are exported without names: resolve them with
 * GetProcAddress(module, MAKEINTRESOURCEA(ordinal)), or link the import library.
 */
#ifndef QO_HALYARD_H
#define QO_HALYARD_H

#include <stddef.h>
#include <stdint.h>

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
#undef QO_HALYARD_ASSERT

/* Export ordinals. 1 to 5 have no names; 6 and 7 are also exported by name. */
enum {
  QO_ORDINAL_GET_MUSIC_INFO = 1,
  QO_ORDINAL_DELETE_MUSIC = 2,
  QO_ORDINAL_WRITE_MUSIC = 3,
  QO_ORDINAL_GET_FILE_DURATION = 4,
  QO_ORDINAL_COPY_FILE = 5,
  QO_ORDINAL_GET_FILE_INFO = 6,
  QO_ORDINAL_GET_IPOD_GENERATION = 7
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

#ifdef __cplusplus
}
#endif

#endif /* QO_HALYARD_H */
