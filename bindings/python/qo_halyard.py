"""Qo_Halyard from Python: music and video onto an iPod mounted as a disk.

Two layers in one module:

* the records of ``Qo_Halyard.h`` as ctypes structures (``MediaInfo``, ``TrackEntry``,
  ``DeviceSpace``, ``MediaTags``, ``DeviceInfo``, ``TrackDetails``, ``PlaylistDetails``) and
  every export as a ctypes function on ``library()``, for a script that wants the library
  exactly as C sees it;
* a small Pythonic layer over them: ``inspect(path)``, ``tags(path)``, ``duration_ms(path)``,
  ``copy_file(source, destination)``, ``generation()`` and ``Device(drive)`` with ``add(path)``
  (with the file's tags), ``details()``, ``update_track(track_id, ...)``,
  ``delete_track(track_id)``, ``info()``, ``space()``, the playlists' ``playlists()``,
  ``playlist_tracks(id)``, ``create_playlist(name, ids)``, ``update_playlist(id, name, ids)``
  and ``delete_playlist(id)``, and the first exports' ``add_basic(path)``, ``tracks()`` and
  ``delete(track)``. A failed call raises ``HalyardError`` with the export's name, its result
  and what the result means.

The library is ``Qo_Halyard.dll`` on Windows (beside ``Qo_Log.dll``) and ``libQo_Halyard.so``
on Linux. ``QO_HALYARD_LIBRARY`` names the file; without it the library is looked for beside
this file, then where the bundle or an installed tree puts it relative to this file, then on
the system's library path; ``LibraryNotFoundError`` (an ``OSError``) says where it looked.
On Windows five exports have no names and are resolved by ordinal; the functions are
``WINAPI``, which ``ctypes.WinDLL`` calls correctly on x86 and x64.

On Linux the library runs over an emulated Windows whose drives are folders: it reads its drive
table once, from HALYARD_EMULATED_DRIVES ("E=removable:/home/me/ipod"), at its first call; set
it in os.environ before that (see docs/hosts.md).
"""

import ctypes
import os
import sys
from dataclasses import dataclass
from typing import List, Optional

__all__ = [
    "MediaInfo", "TrackEntry", "DeviceSpace", "MediaTags", "DeviceInfo", "TrackDetails",
    "PlaylistDetails", "PLAYLIST_MASTER", "PLAYLIST_NORMAL", "PLAYLIST_SMART", "PLAYLIST_PODCASTS",
    "HalyardError", "LibraryNotFoundError", "library", "inspect", "tags", "duration_ms", "copy_file", "generation",
    "Device", "Track", "Space", "UPDATE_FIELDS", "FIELD_RATING",
]

_u32 = ctypes.c_uint32
_i32 = ctypes.c_int32
_text = ctypes.c_uint16 * 256  # UTF-16 code units; ctypes' c_wchar is 4 bytes on Linux


class MediaInfo(ctypes.Structure):
    """Properties of a media file on the computer: 96 bytes."""
    _fields_ = [
        ("fileType", _u32), ("fileSize", _u32), ("durationMs", _u32), ("totalBitRate", _u32),
        ("hasAudio", _u32), ("hasVideo", _u32), ("sampleRate", _u32), ("channels", _u32),
        ("audioCodec", _u32), ("isVbr", _u32), ("audioBitRate", _u32), ("maxBitRate", _u32),
        ("audioDuration", _u32), ("reserved", _u32), ("width", _u32), ("height", _u32),
        ("videoCodec", _u32), ("videoBitRate", _i32), ("videoFrameCount", _u32),
        ("gap76", _u32), ("frameRate", ctypes.c_double), ("videoDuration", _u32),
        ("gap92", _u32),
    ]


class TrackEntry(ctypes.Structure):
    """One track on the device: 1032 bytes."""
    _fields_ = [("trackId", _i32), ("fileSize", _i32), ("fileName", _text),
                ("devicePath", _text)]


class DeviceSpace(ctypes.Structure):
    """The device volume's size and free space in MiB."""
    _fields_ = [("totalMb", _i32), ("freeMb", _i32)]


class MediaTags(ctypes.Structure):
    """What a media file says about itself: 5,168 bytes."""
    _fields_ = [
        ("structSize", _u32), ("mediaKind", _u32), ("durationMs", _u32),
        ("encoderDelay", _u32), ("encoderPadding", _u32), ("year", _i32),
        ("trackNumber", _i32), ("trackCount", _i32), ("discNumber", _i32),
        ("discCount", _i32), ("bpm", _i32), ("compilation", _u32),
        ("title", _text), ("artist", _text), ("albumArtist", _text), ("album", _text),
        ("genre", _text), ("composer", _text), ("comment", _text), ("sortTitle", _text),
        ("sortArtist", _text), ("sortAlbum", _text),
    ]


class DeviceInfo(ctypes.Structure):
    """Which device this is and whether the library may write its database: 856 bytes."""
    _fields_ = [
        ("structSize", _u32), ("family", _u32), ("generation", _u32), ("signature", _u32),
        ("databaseVersion", _u32), ("dataSetCount", _u32), ("dataSetTypes", _u32 * 16),
        ("trackCount", _u32), ("playlistCount", _u32), ("writable", _u32),
        ("notWritableReason", _u32), ("musicFolderCount", _u32), ("supportsVideo", _u32),
        ("totalMb", _i32), ("freeMb", _i32),
        ("root", ctypes.c_uint16 * 16), ("modelNumber", ctypes.c_uint16 * 32),
        ("modelName", ctypes.c_uint16 * 128), ("serialNumber", ctypes.c_uint16 * 64),
        ("firewireGuid", ctypes.c_uint16 * 64), ("firmwareVersion", ctypes.c_uint16 * 64),
    ]


class TrackDetails(ctypes.Structure):
    """One track with its metadata: 3,656 bytes."""
    _fields_ = [
        ("structSize", _u32), ("trackId", _i32), ("databaseId", ctypes.c_uint64),
        ("fileSize", _i32), ("durationMs", _u32), ("bitRate", _u32), ("sampleRate", _u32),
        ("mediaKind", _u32), ("fileType", _u32), ("year", _i32), ("trackNumber", _i32),
        ("trackCount", _i32), ("discNumber", _i32), ("discCount", _i32),
        ("playCount", _u32), ("rating", _u32), ("reserved", _u32),
        ("title", _text), ("artist", _text), ("albumArtist", _text), ("album", _text),
        ("genre", _text), ("composer", _text), ("devicePath", _text),
    ]


class PlaylistDetails(ctypes.Structure):
    """One playlist of the device: 536 bytes."""
    _fields_ = [
        ("structSize", _u32), ("kind", _u32), ("playlistId", ctypes.c_uint64),
        ("trackCount", _u32), ("reserved", _u32), ("name", _text),
    ]


# PlaylistDetails.kind.
PLAYLIST_MASTER, PLAYLIST_NORMAL, PLAYLIST_SMART, PLAYLIST_PODCASTS = 1, 2, 3, 4

_string = ctypes.c_void_p  # a zero-terminated UTF-16 string, made by _utf16()
_window = ctypes.c_void_p

# name, ordinal, argument types; every export returns int32_t.
_EXPORTS = [
    ("KvGetMusicInfoEx", 1, [_string, ctypes.POINTER(TrackEntry), _i32,
                             ctypes.POINTER(DeviceSpace)]),
    ("KvDeleteMusicEx", 2, [_string, _i32, _string, ctypes.POINTER(DeviceSpace)]),
    ("KvWriteMusicEx", 3, [_string, _string, _i32, _string, ctypes.POINTER(TrackEntry),
                           _window, ctypes.POINTER(DeviceSpace)]),
    ("KvGetFileDuration", 4, [_string]),
    ("KvCopyFile", 5, [_string, _string, _window]),
    ("KvGetFileInfo", 6, [_string, ctypes.POINTER(MediaInfo)]),
    ("KvGetIpodGeneration", 7, []),
    ("KvGetFileTags", 8, [_string, ctypes.POINTER(MediaTags)]),
    ("KvGetDeviceInfo", 9, [_string, ctypes.POINTER(DeviceInfo)]),
    ("KvListTracks", 10, [_string, ctypes.POINTER(TrackDetails), _i32,
                          ctypes.POINTER(DeviceSpace)]),
    ("KvAddTrack", 11, [_string, ctypes.POINTER(MediaTags), _string,
                        ctypes.POINTER(TrackDetails), _window, ctypes.POINTER(DeviceSpace)]),
    ("KvDeleteTrack", 12, [_string, _i32, ctypes.POINTER(DeviceSpace)]),
    ("KvListPlaylists", 13, [_string, ctypes.POINTER(PlaylistDetails), _i32]),
    ("KvGetPlaylistTracks", 14, [_string, ctypes.c_uint64, ctypes.POINTER(_i32), _i32]),
    ("KvCreatePlaylist", 15, [_string, _string, ctypes.POINTER(_i32), _i32,
                              ctypes.POINTER(ctypes.c_uint64), ctypes.POINTER(DeviceSpace)]),
    ("KvUpdatePlaylist", 16, [_string, ctypes.c_uint64, _string, ctypes.POINTER(_i32), _i32,
                              ctypes.POINTER(DeviceSpace)]),
    ("KvDeletePlaylist", 17, [_string, ctypes.c_uint64, ctypes.POINTER(DeviceSpace)]),
    ("KvUpdateTrack", 18, [_string, _i32, ctypes.POINTER(MediaTags), _u32, _i32,
                           ctypes.POINTER(TrackDetails), ctypes.POINTER(DeviceSpace)]),
    ("KvInitDevice", 19, [_string, _string, ctypes.POINTER(DeviceSpace)]),
    ("KvSetTrackArtwork", 20, [_string, _i32, _string, ctypes.POINTER(DeviceSpace)]),
]


class LibraryNotFoundError(OSError):
    """The library could not be found or loaded; the message says where it was looked for."""


def _library_name(windows: bool) -> str:
    return "Qo_Halyard.dll" if windows else "libQo_Halyard.so"


def _library_folders(windows: bool) -> List[str]:
    """Where the library stands relative to this file: beside it, then as the bundles and an
    installed tree lay it out (bindings/python beside lib/, or beside x64/bin and x86/bin on
    Windows, by this interpreter's width; share/doc/Qo_Halyard/bindings/python below lib/)."""
    here = os.path.dirname(os.path.abspath(__file__))
    bundle = os.path.dirname(os.path.dirname(here))
    folders = [here]
    if windows:
        folders.append(os.path.join(bundle, "x64" if sys.maxsize > 2**32 else "x86", "bin"))
    else:
        folders.append(os.path.join(bundle, "lib"))
        folders.append(os.path.join(bundle, "..", "..", "..", "lib"))
    return [os.path.normpath(folder) for folder in folders]


def _find_library(load, windows: bool):
    """The library's path and handle, from the folders above, else the system's library path
    (the name alone); the handle is None when neither has it. Also where it looked."""
    name = _library_name(windows)
    tried = []
    for folder in _library_folders(windows):
        candidate = os.path.join(folder, name)
        tried.append(folder)
        if os.path.isfile(candidate):
            try:
                return candidate, load(candidate), tried
            except OSError as error:
                raise LibraryNotFoundError("cannot load the Qo_Halyard library %s: %s"
                                           % (candidate, error)) from None
    try:
        return name, load(name), tried
    except OSError:
        return name, None, tried


class _Library:
    """The loaded library; each export is an attribute, looked up on first use (a build without
    the extended exports still serves the first seven)."""

    def __init__(self, path: Optional[str] = None):
        windows = sys.platform == "win32"
        named_by = "library(path)" if path else "QO_HALYARD_LIBRARY"
        path = path or os.environ.get("QO_HALYARD_LIBRARY")
        load = ctypes.WinDLL if windows else ctypes.CDLL
        if path:
            try:
                self._dll = load(path)
            except OSError as error:
                raise LibraryNotFoundError(
                    "cannot load the Qo_Halyard library %s (named by %s): %s"
                    % (path, named_by, error)) from None
        else:
            path, self._dll, tried = _find_library(load, windows)
            if self._dll is None:
                raise LibraryNotFoundError(
                    "cannot find the Qo_Halyard library %s: looked in %s and on the system's "
                    "library path. Put it beside qo_halyard.py, install it, or name the file in "
                    "QO_HALYARD_LIBRARY." % (_library_name(windows), ", ".join(tried)))
        self.path = path
        self._by_ordinal = windows
        self._exports = {name: (ordinal, args) for name, ordinal, args in _EXPORTS}

    def __getattr__(self, name):
        if name not in self._exports:
            raise AttributeError(name)
        ordinal, args = self._exports[name]
        function = self._dll[ordinal] if self._by_ordinal else getattr(self._dll, name)
        function.restype = _i32
        function.argtypes = args
        setattr(self, name, function)
        return function


_loaded: Optional[_Library] = None


def library(path: Optional[str] = None) -> _Library:
    """The library, loaded on first use (from `path` when given then)."""
    global _loaded
    if _loaded is None:
        _loaded = _Library(path)
    return _loaded


def _utf16(text: Optional[str]):
    """A zero-terminated UTF-16 copy of `text` for an argument; None stays a null pointer."""
    if text is None:
        return None
    return ctypes.create_string_buffer(text.encode("utf-16-le", "surrogatepass") + b"\0\0")


def text_of(field) -> str:
    """The text of a fixed UTF-16 field, up to its terminator."""
    units = bytes(field).decode("utf-16-le", "surrogatepass")
    return units.split("\0", 1)[0]


def set_text(field, text: str) -> None:
    """Fills a fixed UTF-16 field with `text`, cut between characters so that it ends with its
    terminator inside the field."""
    units = list(memoryview(text.encode("utf-16-le", "surrogatepass")).cast("H"))
    limit = len(field) - 1
    if len(units) > limit:
        units = units[:limit]
        if 0xD800 <= units[-1] <= 0xDBFF:  # never half a surrogate pair
            units.pop()
    for i in range(len(field)):
        field[i] = units[i] if i < len(units) else 0


def _code(value: int) -> str:
    """A four-character code of MediaInfo (first character in the lowest byte)."""
    return value.to_bytes(4, "little").decode("latin-1") if value else ""


# KvUpdateTrack's fields: the MediaTags field each bit stores (a number and its count share
# one), and the rating argument's.
UPDATE_FIELDS = {
    "title": 0x00001, "artist": 0x00002, "albumArtist": 0x00004, "album": 0x00008,
    "genre": 0x00010, "composer": 0x00020, "comment": 0x00040, "sortTitle": 0x00080,
    "sortArtist": 0x00100, "sortAlbum": 0x00200, "year": 0x00400, "trackNumber": 0x00800,
    "trackCount": 0x00800, "discNumber": 0x01000, "discCount": 0x01000, "bpm": 0x02000,
    "compilation": 0x04000, "mediaKind": 0x08000,
}
FIELD_RATING = 0x10000
# The field of each pair that the track keeps when only the other is given.
_PAIRED = {"trackNumber": "trackCount", "trackCount": "trackNumber",
           "discNumber": "discCount", "discCount": "discNumber"}

# What a progress window answers to KvAddTrack's message 4026 to stop its copy (result 18).
CANCEL_COPY = 0x43414E43

# What each result means, by export family.
_WRITE_RESULTS = {
    1: "bad argument, or the media file was not opened", 2: "not enough free space",
    3: "the copy failed", 4: "no device found, or its database does not open",
    5: "a folder was not created, the database is of the later kind, or it was not rewritten",
    6: "the database was not read",
}
_DELETE_RESULTS = {
    4: "no device found, or its database does not open",
    7: "the database is of the later kind, damaged, or was not rewritten",
}
_RESULTS = {
    1: "bad argument", 2: "not enough free space", 3: "the copy failed", 4: "no device found",
    5: "the database was not rewritten (the previous one is back)",
    6: "the database is missing or was not read",
    8: "the device needs a database signature or an iTunesSD file",
    9: "the source is not a media file the library inspects",
    10: "the source is 4 GiB or larger", 11: "the database is damaged",
    12: "no track has this identifier",
    13: "the playlist cannot be changed this way", 14: "the device already has a database",
    15: "no picture the library can read",
    16: "the device's signing key is unknown or does not reproduce its database's signature",
    17: "the device cannot show or play this", 18: "cancelled by the host",
    19: "another program is writing the device",
}
_LIST_RESULTS = {-1: "no device, or its database is missing or unreadable",
                 -2: "a record size the library does not know", -11: "the database is damaged",
                 -12: "no playlist has this id"}
# The playlist writers' 12 and 13 say more than the tracks'.
_PLAYLIST_RESULTS = dict(_RESULTS)
_PLAYLIST_RESULTS[12] = "no playlist has this id, or a member names no track"
_PLAYLIST_RESULTS[13] = ("the master, a smart or the podcasts playlist keeps its members, the "
                         "master is never deleted, and a playlist without an id of its own (0) "
                         "is not changed")


class HalyardError(Exception):
    """A call into the library that failed: `export` returned `result`."""

    def __init__(self, export: str, result: int, meaning: str):
        super().__init__(f"{export} returned {result}: {meaning}")
        self.export = export
        self.result = result


@dataclass(frozen=True)
class Space:
    total_mb: int
    free_mb: int


@dataclass(frozen=True)
class Track:
    """A track on the device as the listing gives it (TrackEntry)."""
    track_id: int
    file_size: int
    file_name: str
    device_path: str


def _space(record: DeviceSpace) -> Space:
    return Space(record.totalMb, record.freeMb)


def _track(entry: TrackEntry) -> Track:
    return Track(entry.trackId, entry.fileSize, text_of(entry.fileName),
                 text_of(entry.devicePath))


def _record_dict(record) -> dict:
    """A record as a dict of Python values: texts as str, codes and arrays as they are."""
    values = {}
    for name, kind in record._fields_:
        value = getattr(record, name)
        if isinstance(value, ctypes.Array):
            value = text_of(value) if kind._type_ is ctypes.c_uint16 else list(value)
        values[name] = value
    return values


def inspect(path: str) -> dict:
    """The MediaInfo of a media file (KvGetFileInfo) as a dict; the four-character codes as
    text. Raises HalyardError when the file does not inspect."""
    record = MediaInfo()
    if library().KvGetFileInfo(_utf16(path), ctypes.byref(record)) != 1:
        raise HalyardError("KvGetFileInfo", 0, f"{path} does not inspect as a media file")
    values = _record_dict(record)
    for name in ("fileType", "audioCodec", "videoCodec"):
        values[name] = _code(values[name])
    return values


def tags(path: str) -> dict:
    """The MediaTags of a media file (KvGetFileTags) as a dict."""
    record = MediaTags(structSize=ctypes.sizeof(MediaTags))
    if library().KvGetFileTags(_utf16(path), ctypes.byref(record)) != 1:
        raise HalyardError("KvGetFileTags", 0, f"{path} does not inspect as a media file")
    return _record_dict(record)


def duration_ms(path: str) -> int:
    """The playing time of a media file in ms (KvGetFileDuration); 0 when it does not inspect."""
    return library().KvGetFileDuration(_utf16(path))


def copy_file(source: str, destination: str) -> None:
    """Copies any file (KvCopyFile)."""
    if library().KvCopyFile(_utf16(source), _utf16(destination), None) != 1:
        raise HalyardError("KvCopyFile", 0, f"{source} was not copied to {destination}")


def generation() -> int:
    """KvGetIpodGeneration: 1 later database kind, 0 earlier kind, -1 no device."""
    return library().KvGetIpodGeneration()


class Device:
    """The device on a drive ("E:\\"), or the one the library finds (drive None)."""

    def __init__(self, drive: Optional[str] = None):
        self.drive = drive

    def _drive(self):
        return _utf16(self.drive)

    def tracks(self) -> List[Track]:
        """Every track (KvGetMusicInfoEx)."""
        lib = library()
        count = lib.KvGetMusicInfoEx(self._drive(), None, -1, None)
        if count < 0:
            raise HalyardError("KvGetMusicInfoEx", count, _WRITE_RESULTS[4])
        entries = (TrackEntry * max(count, 1))()
        listed = lib.KvGetMusicInfoEx(self._drive(), entries, count, None)
        if listed < 0:
            raise HalyardError("KvGetMusicInfoEx", listed, _WRITE_RESULTS[4])
        return [_track(entries[i]) for i in range(listed)]

    def space(self) -> Space:
        """The device's size and free space (KvGetMusicInfoEx)."""
        record = DeviceSpace()
        result = library().KvGetMusicInfoEx(self._drive(), None, 0, ctypes.byref(record))
        if result < 0:
            raise HalyardError("KvGetMusicInfoEx", result, _WRITE_RESULTS[4])
        return _space(record)

    def add_basic(self, path: str, title: Optional[str] = None,
                  duration: Optional[int] = None) -> Track:
        """The basic add of the first exports (KvWriteMusicEx): copies a file onto the device
        as a track with a title and a duration alone, no artist, album or genre. The title is
        the file's name without its extension unless given; the duration is the file's. The
        library does not inspect the file: one that is not media is copied too. ``add`` is the
        add with metadata."""
        if title is None:
            title = os.path.splitext(os.path.basename(path))[0]
        if duration is None:
            duration = duration_ms(path)
        entry = TrackEntry()
        result = library().KvWriteMusicEx(_utf16(path), _utf16(title), duration,
                                          self._drive(), ctypes.byref(entry), None, None)
        if result != 0:
            raise HalyardError("KvWriteMusicEx", result, _WRITE_RESULTS.get(result, "failed"))
        return _track(entry)

    def delete(self, track: Track) -> None:
        """Removes a track and deletes its file (KvDeleteMusicEx)."""
        result = library().KvDeleteMusicEx(self._drive(), track.track_id,
                                           _utf16(track.device_path), None)
        if result != 0:
            raise HalyardError("KvDeleteMusicEx", result, _DELETE_RESULTS.get(result, "failed"))

    def info(self) -> dict:
        """Which device this is (KvGetDeviceInfo) as a dict."""
        record = DeviceInfo(structSize=ctypes.sizeof(DeviceInfo))
        result = library().KvGetDeviceInfo(self._drive(), ctypes.byref(record))
        if result != 0:
            raise HalyardError("KvGetDeviceInfo", result, _RESULTS.get(result, "failed"))
        return _record_dict(record)

    def details(self) -> List[dict]:
        """Every track with its metadata (KvListTracks), as dicts."""
        lib = library()
        count = lib.KvListTracks(self._drive(), None, 0, None)
        if count < 0:
            raise HalyardError("KvListTracks", count, _LIST_RESULTS.get(count, "failed"))
        entries = (TrackDetails * max(count, 1))()
        entries[0].structSize = ctypes.sizeof(TrackDetails)
        listed = lib.KvListTracks(self._drive(), entries, count, None)
        if listed < 0:
            raise HalyardError("KvListTracks", listed, _LIST_RESULTS.get(listed, "failed"))
        return [_record_dict(entries[i]) for i in range(listed)]

    def add(self, path: str, tags: Optional[MediaTags] = None) -> dict:
        """Copies a media file onto the device with its metadata (KvAddTrack): the file's own
        tags, or `tags` (a MediaTags whose structSize is set) when given; returns the track as
        ``details()`` lists it. A file already in the device's music folders is entered where
        it is. Raises HalyardError on every failure: a file that is not media, no device, a
        database the library does not write, too little space."""
        added = TrackDetails(structSize=ctypes.sizeof(TrackDetails))
        result = library().KvAddTrack(_utf16(path), ctypes.byref(tags) if tags else None,
                                      self._drive(), ctypes.byref(added), None, None)
        if result != 0:
            raise HalyardError("KvAddTrack", result, _RESULTS.get(result, "failed"))
        return _record_dict(added)

    def update_track(self, track_id: int, rating: Optional[int] = None, **changes) -> dict:
        """Corrects a track's details (KvUpdateTrack): each keyword a MediaTags field
        (``title="..."``, ``year=1999``; an empty text removes it) and ``rating`` 0 to 100,
        stored in whole stars of 20. A number given without its count (``trackNumber`` without
        ``trackCount``, ``discNumber`` without ``discCount``) keeps the count the track has.
        Returns the track as ``details()`` lists it; raises HalyardError (12 for no such
        track) with nothing changed."""
        unknown = sorted(set(changes) - set(UPDATE_FIELDS))
        if unknown:
            raise TypeError("update_track() has no field " + ", ".join(unknown))
        fields = FIELD_RATING if rating is not None else 0
        record = MediaTags(structSize=ctypes.sizeof(MediaTags))
        if any(name in _PAIRED and _PAIRED[name] not in changes for name in changes):
            for track in self.details():
                if track["trackId"] == track_id:
                    for name in _PAIRED:
                        setattr(record, name, track[name])
        for name, value in changes.items():
            fields |= UPDATE_FIELDS[name]
            if isinstance(value, str):
                set_text(getattr(record, name), value)
            else:
                setattr(record, name, value)
        updated = TrackDetails(structSize=ctypes.sizeof(TrackDetails))
        result = library().KvUpdateTrack(self._drive(), track_id,
                                         ctypes.byref(record) if changes else None, fields,
                                         rating or 0, ctypes.byref(updated), None)
        if result != 0:
            raise HalyardError("KvUpdateTrack", result, _RESULTS.get(result, "failed"))
        return _record_dict(updated)

    def set_artwork(self, track_id: int, path: Optional[str]) -> Space:
        """Gives a track the cover art of `path` (KvSetTrackArtwork): a JPEG, PNG or BMP file,
        or a song whose embedded picture is taken; None removes the track's art. Returns the
        device's space; raises HalyardError (15 no picture the library reads, 17 a device
        without a colour screen) with nothing changed."""
        record = DeviceSpace()
        result = library().KvSetTrackArtwork(self._drive(), track_id, _utf16(path),
                                             ctypes.byref(record))
        if result != 0:
            raise HalyardError("KvSetTrackArtwork", result, _RESULTS.get(result, "failed"))
        return _space(record)

    def delete_track(self, track_id: int) -> None:
        """Removes a track from every playlist, then its file (KvDeleteTrack)."""
        result = library().KvDeleteTrack(self._drive(), track_id, None)
        if result != 0:
            raise HalyardError("KvDeleteTrack", result, _RESULTS.get(result, "failed"))

    def playlists(self) -> List[dict]:
        """Every playlist the device shows, the master first (KvListPlaylists), as dicts:
        ``kind`` (PLAYLIST_MASTER, ...), ``playlistId``, ``trackCount``, ``name``."""
        lib = library()
        count = lib.KvListPlaylists(self._drive(), None, 0)
        if count < 0:
            raise HalyardError("KvListPlaylists", count, _LIST_RESULTS.get(count, "failed"))
        entries = (PlaylistDetails * max(count, 1))()
        entries[0].structSize = ctypes.sizeof(PlaylistDetails)
        listed = lib.KvListPlaylists(self._drive(), entries, count)
        if listed < 0:
            raise HalyardError("KvListPlaylists", listed, _LIST_RESULTS.get(listed, "failed"))
        return [_record_dict(entries[i]) for i in range(listed)]

    def playlist_tracks(self, playlist_id: int) -> List[int]:
        """The track ids of a playlist's items in its order, repeats kept
        (KvGetPlaylistTracks)."""
        lib = library()
        count = lib.KvGetPlaylistTracks(self._drive(), playlist_id, None, 0)
        if count < 0:
            raise HalyardError("KvGetPlaylistTracks", count, _LIST_RESULTS.get(count, "failed"))
        ids = (_i32 * max(count, 1))()
        filled = lib.KvGetPlaylistTracks(self._drive(), playlist_id, ids, count)
        if filled < 0:
            raise HalyardError("KvGetPlaylistTracks", filled, _LIST_RESULTS.get(filled, "failed"))
        return list(ids[:min(filled, count)])

    def create_playlist(self, name: str, track_ids=()) -> int:
        """Makes a normal playlist of the tracks in that order (KvCreatePlaylist); its id."""
        ids = (_i32 * max(len(track_ids), 1))(*track_ids)
        created = ctypes.c_uint64()
        result = library().KvCreatePlaylist(self._drive(), _utf16(name), ids, len(track_ids),
                                            ctypes.byref(created), None)
        if result != 0:
            raise HalyardError("KvCreatePlaylist", result, _PLAYLIST_RESULTS.get(result, "failed"))
        return created.value

    def update_playlist(self, playlist_id: int, name: Optional[str] = None,
                        track_ids=None) -> None:
        """Renames a playlist (`name` None keeps it) and replaces its members (`track_ids` None
        keeps them; empty empties it) (KvUpdatePlaylist)."""
        ids = None
        count = -1
        if track_ids is not None:
            ids = (_i32 * max(len(track_ids), 1))(*track_ids)
            count = len(track_ids)
        result = library().KvUpdatePlaylist(self._drive(), playlist_id, _utf16(name), ids, count,
                                            None)
        if result != 0:
            raise HalyardError("KvUpdatePlaylist", result, _PLAYLIST_RESULTS.get(result, "failed"))

    def delete_playlist(self, playlist_id: int) -> None:
        """Removes a playlist, never its tracks (KvDeletePlaylist)."""
        result = library().KvDeletePlaylist(self._drive(), playlist_id, None)
        if result != 0:
            raise HalyardError("KvDeletePlaylist", result, _PLAYLIST_RESULTS.get(result, "failed"))

    def init(self, name: Optional[str] = None) -> Space:
        """Sets up a device that has an iPod_Control folder and no database (KvInitDevice): a
        database with no track and the master playlist named `name` (None or empty: "iPod"),
        signed when the model needs it, and the model's music folders. The drive must be given.
        Returns the device's space; raises HalyardError with result 14, nothing changed, when
        the device has a database already."""
        record = DeviceSpace()
        result = library().KvInitDevice(self._drive(), _utf16(name), ctypes.byref(record))
        if result != 0:
            raise HalyardError("KvInitDevice", result, _RESULTS.get(result, "failed"))
        return _space(record)
