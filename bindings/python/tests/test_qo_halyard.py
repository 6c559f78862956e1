"""The Python binding against the Linux build of the library.

Run by ctest (tests/bindings), which passes in the environment:
  QO_HALYARD_LIBRARY     libQo_Halyard.so of the build
  HALYARD_RECORD_LAYOUT  the program that prints the header's record layouts
  HALYARD_TEST_DATA      tests/data
  HALYARD_DEVICE_FOLDER  a blank device folder, which the library has as the drive E:
The tests on the device run in file order, each leaving it blank again.
"""

import ctypes
import filecmp
import os
import shutil
import subprocess
import sys

import pytest

import qo_halyard as qh

RECORDS = [qh.MediaInfo, qh.TrackEntry, qh.DeviceSpace, qh.MediaTags, qh.DeviceInfo,
           qh.TrackDetails, qh.PlaylistDetails]


def header_layouts():
    """{record: (size, [(field, offset, size), ...])} as the C compiler lays out the header."""
    out = subprocess.run([os.environ["HALYARD_RECORD_LAYOUT"]], check=True,
                         capture_output=True, text=True).stdout
    layouts = {}
    for line in out.splitlines():
        name, *numbers = line.split()
        if "." in name:
            record, field = name.split(".")
            layouts[record][1].append((field, int(numbers[0]), int(numbers[1])))
        else:
            layouts[name] = (int(numbers[0]), [])
    return layouts


@pytest.mark.parametrize("record", RECORDS, ids=lambda r: r.__name__)
def test_records_have_the_header_layout(record):
    size, fields = header_layouts()[record.__name__]
    assert ctypes.sizeof(record) == size
    ours = [(name, getattr(record, name).offset, getattr(record, name).size)
            for name, _ in record._fields_]
    assert ours == fields


def test_every_record_of_the_header_is_bound():
    assert sorted(header_layouts()) == sorted(r.__name__ for r in RECORDS)


def test_texts_are_cut_between_characters():
    entry = qh.TrackEntry()
    qh.set_text(entry.fileName, "a" * 254 + "\U0001F3B5")  # the pair would end past 255 units
    assert qh.text_of(entry.fileName) == "a" * 254
    qh.set_text(entry.fileName, "Zo\u00eb \U0001F3B5")
    assert qh.text_of(entry.fileName) == "Zo\u00eb \U0001F3B5"


SONG = "cbr64-mono.mp3"


@pytest.fixture
def song():
    return os.path.join(os.environ["HALYARD_TEST_DATA"], SONG)


def test_inspect_reads_the_media_file(song):
    info = qh.inspect(song)
    assert (info["fileType"], info["audioCodec"], info["videoCodec"]) == ("MP3 ", "MP3 ", "")
    assert (info["sampleRate"], info["channels"], info["audioBitRate"]) == (44100, 1, 64000)
    assert info["fileSize"] == os.path.getsize(song)
    assert qh.duration_ms(song) == info["durationMs"] > 0


def test_inspect_of_what_is_not_media_raises(tmp_path):
    text = tmp_path / "notes.mp3"
    text.write_text("not a song")
    with pytest.raises(qh.HalyardError) as failure:
        qh.inspect(str(text))
    assert failure.value.export == "KvGetFileInfo"
    assert qh.duration_ms(str(text)) == 0


@pytest.fixture
def device_folder():
    return os.environ["HALYARD_DEVICE_FOLDER"]


def test_round_trip_on_a_blank_device(song, device_folder):
    device = qh.Device("E:\\")
    assert device.tracks() == []

    added = device.add_basic(song, title="First song")
    assert added == qh.Track(1, os.path.getsize(song), "First song.mp3",
                             "E:\\iPod_Control\\Music\\F23\\AAAA.mp3")
    copy = os.path.join(device_folder, "iPod_Control", "Music", "F23", "AAAA.mp3")
    assert filecmp.cmp(song, copy, shallow=False)
    assert device.tracks() == [added]
    space = device.space()
    assert 0 <= space.free_mb <= space.total_mb and space.total_mb > 0

    device.delete(added)
    assert device.tracks() == []
    assert not os.path.exists(copy)


def test_a_drive_without_a_device_raises():
    with pytest.raises(qh.HalyardError) as failure:
        qh.Device("H:\\").tracks()
    assert (failure.value.export, failure.value.result) == ("KvGetMusicInfoEx", -1)


def host_path(device_folder, device_path):
    """The file of the device folder that a device path (E:\\...) names."""
    assert device_path.startswith("E:\\")
    return os.path.join(device_folder, *device_path[3:].split("\\"))


def test_add_and_delete_track_on_a_blank_device(song, device_folder):
    device = qh.Device("E:\\")
    given = qh.MediaTags(structSize=ctypes.sizeof(qh.MediaTags), year=1999, trackNumber=3)
    qh.set_text(given.title, "Given title")
    qh.set_text(given.artist, "Zo\u00eb \U0001F3B5")
    added = device.add(song, given)
    assert (added["title"], added["artist"]) == ("Given title", "Zo\u00eb \U0001F3B5")
    assert (added["year"], added["trackNumber"]) == (1999, 3)
    assert added["structSize"] == ctypes.sizeof(qh.TrackDetails)
    copy = host_path(device_folder, added["devicePath"])
    assert filecmp.cmp(song, copy, shallow=False)
    assert [(t.track_id, t.file_name) for t in device.tracks()] == [
        (added["trackId"], "Given title.mp3")]
    assert device.details() == [added]  # KvAddTrack fills the record as KvListTracks lists it

    device.delete_track(added["trackId"])
    assert device.tracks() == []
    assert device.details() == []
    assert not os.path.exists(copy)
    with pytest.raises(qh.HalyardError) as failure:
        device.delete_track(added["trackId"])
    assert (failure.value.export, failure.value.result) == ("KvDeleteTrack", 12)


def test_update_track_stores_what_it_names_and_nothing_else(song, device_folder):
    device = qh.Device("E:\\")
    given = qh.MediaTags(structSize=ctypes.sizeof(qh.MediaTags), trackNumber=3, trackCount=9)
    qh.set_text(given.title, "Wrong title")
    qh.set_text(given.album, "Some album")
    added = device.add(song, given)
    database = os.path.join(device_folder, "iPod_Control", "iTunes", "iTunesDB")
    try:
        updated = device.update_track(added["trackId"], title="Right \U0001F3B5", album="",
                                      trackNumber=4, rating=99)
        assert device.details() == [updated]
        assert (updated["title"], updated["album"]) == ("Right \U0001F3B5", "")
        assert (updated["trackNumber"], updated["trackCount"]) == (4, 9)  # the count kept
        assert updated["rating"] == 80  # whole stars, rounded down
        assert updated["devicePath"] == added["devicePath"]

        with open(database, "rb") as before:
            unchanged = before.read()
        refusals = [
            (dict(track_id=added["trackId"] + 1, title="x"), 12),
            (dict(track_id=added["trackId"], rating=101), 1),
            (dict(track_id=added["trackId"]), 1),  # no field at all
        ]
        for arguments, code in refusals:
            with pytest.raises(qh.HalyardError) as failure:
                device.update_track(**arguments)
            assert (failure.value.export, failure.value.result) == ("KvUpdateTrack", code)
        with pytest.raises(TypeError):
            device.update_track(added["trackId"], titel="x")
        with open(database, "rb") as after:
            assert after.read() == unchanged
    finally:
        device.delete_track(added["trackId"])
    assert device.details() == []


def test_tags_of_a_tagged_song():
    tagged = os.path.join(os.environ["HALYARD_TEST_DATA"], "vbr-joint-id3v2.mp3")
    values = qh.tags(tagged)
    assert (values["title"], values["artist"]) == ("Varied", "Halyard")
    assert values["structSize"] == ctypes.sizeof(qh.MediaTags)
    assert values["mediaKind"] == 1 and values["durationMs"] > 0



def test_device_info_of_a_blank_device():
    info = qh.Device("E:\\").info()
    assert info["structSize"] == ctypes.sizeof(qh.DeviceInfo)
    assert (info["root"], info["trackCount"], info["playlistCount"]) == ("E:\\", 0, 1)
    assert (info["writable"], info["notWritableReason"]) == (1, 0)
    assert info["dataSetTypes"][:info["dataSetCount"]] == [1, 3, 2]
    assert info["signature"] == 0xFFFFFFFF  # no SysInfo: model unknown
    assert 0 <= info["freeMb"] <= info["totalMb"]


def test_device_info_reads_what_the_device_states(device_folder):
    sysinfo = os.path.join(device_folder, "iPod_Control", "Device", "SysInfo")
    os.makedirs(os.path.dirname(sysinfo))
    with open(sysinfo, "w") as out:
        out.write("ModelNumStr: xB147\npszSerialNumber: 8K7061ABCDE\n"
                  "FirewireGuid: 0x000A270012345678\nvisibleBuildID: 0x01128000 (1.1.2)\n")
    try:
        info = qh.Device("E:\\").info()
    finally:
        os.remove(sysinfo)
        os.rmdir(os.path.dirname(sysinfo))
    assert (info["modelNumber"], info["serialNumber"]) == ("xB147", "8K7061ABCDE")
    assert (info["firewireGuid"], info["firmwareVersion"]) == ("000A270012345678", "1.1.2")
    assert info["modelName"] != "" and info["family"] != 0


def test_add_without_tags_takes_the_file_s_own():
    device = qh.Device("E:\\")
    tagged = os.path.join(os.environ["HALYARD_TEST_DATA"], "vbr-joint-id3v2.mp3")
    added = device.add(tagged)
    assert (added["title"], added["artist"]) == ("Varied", "Halyard")
    device.delete_track(added["trackId"])
    assert device.details() == []


def test_add_refuses_what_is_not_media_and_changes_nothing(tmp_path, device_folder):
    text = tmp_path / "notes.mp3"
    text.write_text("not a song")
    device = qh.Device("E:\\")
    with pytest.raises(qh.HalyardError) as failure:
        device.add(str(text))
    assert (failure.value.export, failure.value.result) == ("KvAddTrack", 9)
    assert device.details() == []
    assert os.listdir(os.path.join(device_folder, "iPod_Control", "Music", "F23")) == []


def test_a_device_another_program_holds_is_refused_after_the_wait(song, device_folder):
    # The library's hold on a device folder is an advisory lock on the folder, which this
    # process takes as another writer would; the add waits 10 s for it, then gives up.
    import fcntl
    held = os.open(device_folder, os.O_RDONLY)
    try:
        fcntl.flock(held, fcntl.LOCK_EX)
        with pytest.raises(qh.HalyardError) as failure:
            qh.Device("E:\\").add(song)
        assert (failure.value.export, failure.value.result) == ("KvAddTrack", 19)
        assert "another program" in str(failure.value)
    finally:
        os.close(held)
    assert qh.Device("E:\\").details() == []


@pytest.fixture
def two_tracks(song):
    """Two tracks on the blank device, deleted again afterwards; their ids."""
    device = qh.Device("E:\\")
    ids = [device.add(song)["trackId"] for _ in range(2)]
    yield ids
    for track_id in ids:
        device.delete_track(track_id)
    assert device.details() == []


def test_a_playlist_made_changed_and_deleted(two_tracks):
    device = qh.Device("E:\\")
    first, second = two_tracks
    master = device.playlists()
    assert [(p["kind"], p["name"], p["trackCount"]) for p in master] == [
        (qh.PLAYLIST_MASTER, "iPod", 2)]
    assert device.playlist_tracks(master[0]["playlistId"]) == [first, second]

    made = device.create_playlist("Zo\u00eb \U0001F3B5", [second, first, second])
    assert made > 0
    listed = device.playlists()
    assert listed[1] == {"structSize": ctypes.sizeof(qh.PlaylistDetails),
                         "kind": qh.PLAYLIST_NORMAL, "playlistId": made, "trackCount": 3,
                         "reserved": 0, "name": "Zo\u00eb \U0001F3B5"}
    assert device.playlist_tracks(made) == [second, first, second]

    device.update_playlist(made, name="Trip")
    assert device.playlists()[1]["name"] == "Trip"
    assert device.playlist_tracks(made) == [second, first, second]
    device.update_playlist(made, track_ids=[first])
    assert (device.playlists()[1]["name"], device.playlist_tracks(made)) == ("Trip", [first])
    device.update_playlist(made, track_ids=[])
    assert device.playlist_tracks(made) == []

    device.delete_playlist(made)
    assert [p["playlistId"] for p in device.playlists()] == [master[0]["playlistId"]]
    assert len(device.details()) == 2  # its tracks stay


# What each refused call raises; the playlists stay as they were.
PLAYLIST_REFUSALS = [
    ("an empty name", "KvCreatePlaylist", 1, lambda d, ids, master: d.create_playlist("", ids)),
    ("a member that names no track", "KvCreatePlaylist", 12,
     lambda d, ids, master: d.create_playlist("A", [ids[0], 999])),
    ("an id no playlist has", "KvUpdatePlaylist", 12,
     lambda d, ids, master: d.update_playlist(0x1234, name="A")),
    ("no change asked", "KvUpdatePlaylist", 1, lambda d, ids, master: d.update_playlist(master)),
    ("the master's members", "KvUpdatePlaylist", 13,
     lambda d, ids, master: d.update_playlist(master, track_ids=ids[:1])),
    ("the master", "KvDeletePlaylist", 13, lambda d, ids, master: d.delete_playlist(master)),
    ("tracks of an id no playlist has", "KvGetPlaylistTracks", -12,
     lambda d, ids, master: d.playlist_tracks(0x1234)),
]


@pytest.mark.parametrize("what,export,result,call", PLAYLIST_REFUSALS,
                         ids=[r[0] for r in PLAYLIST_REFUSALS])
def test_playlist_refusals_raise_and_change_nothing(two_tracks, what, export, result, call):
    device = qh.Device("E:\\")
    before = device.playlists()
    with pytest.raises(qh.HalyardError) as failure:
        call(device, two_tracks, before[0]["playlistId"])
    assert (failure.value.export, failure.value.result) == (export, result)
    assert device.playlists() == before


def load_in_a_fresh_process(module_folder, environment):
    """Imports qo_halyard from `module_folder` in a new interpreter, without
    QO_HALYARD_LIBRARY, and calls one export; its exit status, output and error output."""
    env = {k: v for k, v in os.environ.items() if k not in ("QO_HALYARD_LIBRARY", "PYTHONPATH")}
    env.update(environment)
    script = ("import sys; sys.path.insert(0, sys.argv[1]); import qo_halyard; "
              "print(qo_halyard.library().path); print(qo_halyard.generation())")
    return subprocess.run([sys.executable, "-c", script, str(module_folder)], env=env,
                          capture_output=True, text=True)


def test_the_library_is_found_beside_the_binding_or_said_to_be_missing(tmp_path):
    binding = os.path.dirname(os.path.abspath(qh.__file__))
    library = os.environ["QO_HALYARD_LIBRARY"]
    alone = tmp_path / "alone"
    alone.mkdir()
    shutil.copy(os.path.join(binding, "qo_halyard.py"), alone)
    missing = load_in_a_fresh_process(alone, {"LD_LIBRARY_PATH": ""})
    assert missing.returncode != 0
    last = missing.stderr.strip().splitlines()[-1]
    assert last.startswith("qo_halyard.LibraryNotFoundError: cannot find the Qo_Halyard library")
    assert str(alone) in last and "QO_HALYARD_LIBRARY" in last

    # Beside the binding, and on the system's library path.
    os.symlink(library, alone / "libQo_Halyard.so")
    beside = load_in_a_fresh_process(alone, {"LD_LIBRARY_PATH": ""})
    assert beside.returncode == 0, beside.stderr
    assert beside.stdout.splitlines()[0] == str(alone / "libQo_Halyard.so")
    (alone / "libQo_Halyard.so").unlink()
    on_path = load_in_a_fresh_process(alone, {"LD_LIBRARY_PATH": os.path.dirname(library)})
    assert on_path.returncode == 0, on_path.stderr
    assert on_path.stdout.splitlines()[0] == "libQo_Halyard.so"


def test_init_sets_up_a_device_that_has_no_database(device_folder):
    itunes = os.path.join(device_folder, "iPod_Control", "iTunes")
    music = os.path.join(device_folder, "iPod_Control", "Music")
    database = os.path.join(itunes, "iTunesDB")
    # The device's database and the backup of its last rewrite, either of which is a database.
    kept = [name for name in (database, database + ".bak") if os.path.exists(name)]
    for name in kept:
        os.rename(name, name + ".aside")
    before = set(os.listdir(music))
    try:
        device = qh.Device("E:\\")
        space = device.init("K\u00fcche")
        assert 0 <= space.free_mb <= space.total_mb and space.total_mb > 0
        info = device.info()
        assert info["dataSetTypes"][:info["dataSetCount"]] == [1, 3, 2, 4, 8, 6, 10, 5]
        # The twenty folders of a model not known, beside the F23 that was there.
        assert (info["databaseVersion"], info["trackCount"], info["musicFolderCount"]) == \
            (0x30, 0, 21)
        assert os.path.isdir(os.path.join(music, "F19")) and "F23" in os.listdir(music)
        made = open(database, "rb").read()
        with pytest.raises(qh.HalyardError) as failure:
            device.init()
        assert (failure.value.export, failure.value.result) == ("KvInitDevice", 14)
        assert open(database, "rb").read() == made
        with pytest.raises(qh.HalyardError) as failure:
            qh.Device().init()
        assert (failure.value.export, failure.value.result) == ("KvInitDevice", 1)
    finally:
        for name in (database, database + ".bak"):
            if os.path.exists(name):
                os.remove(name)
        for name in kept:
            os.rename(name + ".aside", name)
        for folder in set(os.listdir(music)) - before:
            os.rmdir(os.path.join(music, folder))


@pytest.fixture
def video_model(device_folder):
    """The blank device stating a model with a colour screen (an iPod with video); its SysInfo
    and the cover art the library wrote are taken away afterwards."""
    device_files = os.path.join(device_folder, "iPod_Control", "Device")
    artwork = os.path.join(device_folder, "iPod_Control", "Artwork")
    os.makedirs(device_files)
    with open(os.path.join(device_files, "SysInfo"), "w") as out:
        out.write("ModelNumStr: xA446\n")
    try:
        yield artwork
    finally:
        shutil.rmtree(device_files)
        shutil.rmtree(artwork, ignore_errors=True)


def test_cover_art_given_refused_and_removed(song, video_model, tmp_path):
    device = qh.Device("E:\\")
    track = device.add(song)["trackId"]
    picture = os.path.join(os.environ["HALYARD_TEST_DATA"], "pictures", "baseline-420.jpg")
    not_a_picture = tmp_path / "notes.jpg"
    not_a_picture.write_text("not a picture")
    try:
        space = device.set_artwork(track, picture)
        assert 0 <= space.free_mb <= space.total_mb and space.total_mb > 0
        artwork_db = os.path.join(video_model, "ArtworkDB")
        given = open(artwork_db, "rb").read()
        for what, track_id, path, result in [
                ("no picture", track, str(not_a_picture), 15),
                ("no such track", track + 1, picture, 12),
                ("the removal of no such track", track + 1, None, 12)]:
            with pytest.raises(qh.HalyardError) as failure:
                device.set_artwork(track_id, path)
            assert (failure.value.export, failure.value.result) == ("KvSetTrackArtwork",
                                                                     result), what
            assert open(artwork_db, "rb").read() == given, what
        device.set_artwork(track, None)
        assert open(artwork_db, "rb").read() != given
    finally:
        device.delete_track(track)
    assert device.details() == []


def test_cover_art_on_a_device_without_a_colour_screen_is_refused(song, device_folder):
    device_files = os.path.join(device_folder, "iPod_Control", "Device")
    os.makedirs(device_files)
    with open(os.path.join(device_files, "SysInfo"), "w") as out:
        out.write("ModelNumStr: x9282\n")  # a 4th generation iPod: a grey screen
    device = qh.Device("E:\\")
    track = device.add(song)["trackId"]
    picture = os.path.join(os.environ["HALYARD_TEST_DATA"], "pictures", "baseline-420.jpg")
    try:
        with pytest.raises(qh.HalyardError) as failure:
            device.set_artwork(track, picture)
        assert (failure.value.export, failure.value.result) == ("KvSetTrackArtwork", 17)
        assert not os.path.exists(os.path.join(device_folder, "iPod_Control", "Artwork"))
    finally:
        shutil.rmtree(device_files)
        device.delete_track(track)
    assert device.details() == []
