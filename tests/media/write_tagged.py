#!/usr/bin/env python3
"""Writes tagged copies of two untagged files with mutagen, for the tag tests.

    write_tagged.py OUT_DIR PLAIN.mp3 PLAIN.m4a

Each MP3 copy carries an ID3v2 tag of one version and text encoding (and an ID3v1 tag beside
it); the M4A copy carries every item of the MP4 tag list. The tests hold what each file says.
"""
import os
import shutil
import sys

from mutagen import id3
from mutagen.mp4 import MP4, MP4FreeForm

# (file, ID3v2 version, text encoding, texts)
LATIN = {"title": "Title", "artist": "Artist", "album": "Album", "albumArtist": "Album Artist",
         "composer": "Composer", "comment": "Comment"}
WIDE = {"title": "Tïtle ♫", "artist": "Ärtist 𝄞", "album": "Albüm", "albumArtist": "Ålbum Artist",
        "composer": "Compösér", "comment": "Cömment"}
MP3S = [
    ("id3v23-latin1.mp3", 3, id3.Encoding.LATIN1, LATIN),
    ("id3v23-utf16.mp3", 3, id3.Encoding.UTF16, WIDE),
    ("id3v24-utf16be.mp3", 4, id3.Encoding.UTF16BE, WIDE),
    ("id3v24-utf8.mp3", 4, id3.Encoding.UTF8, WIDE),
]


def write_mp3(path, version, encoding, texts):
    tags = id3.ID3()
    tags.add(id3.TIT2(encoding=encoding, text=[texts["title"]]))
    tags.add(id3.TPE1(encoding=encoding, text=[texts["artist"], "Second Artist"]))
    tags.add(id3.TALB(encoding=encoding, text=[texts["album"]]))
    tags.add(id3.TPE2(encoding=encoding, text=[texts["albumArtist"]]))
    tags.add(id3.TCOM(encoding=encoding, text=[texts["composer"]]))
    tags.add(id3.COMM(encoding=encoding, lang="eng", desc="iTunNORM", text=[" 0000044E"]))
    tags.add(id3.COMM(encoding=encoding, lang="eng", desc="", text=[texts["comment"]]))
    tags.add(id3.TCON(encoding=encoding, text=["(17)"]))
    tags.add(id3.TDRC(encoding=encoding, text=["1999-04-05"]))
    tags.add(id3.TRCK(encoding=encoding, text=["3/12"]))
    tags.add(id3.TPOS(encoding=encoding, text=["1/2"]))
    tags.add(id3.TBPM(encoding=encoding, text=["120"]))
    tags.add(id3.TCMP(encoding=encoding, text=["1"]))
    tags.add(id3.TSOT(encoding=encoding, text=["Sort Title"]))
    tags.add(id3.TSOP(encoding=encoding, text=["Sort Artist"]))
    tags.add(id3.TSOA(encoding=encoding, text=["Sort Album"]))
    # Written after the others, so that the first of each kind is the one above.
    tags.add(id3.TXXX(encoding=encoding, desc="note", text=["x"]))
    tags.save(path, v1=2, v2_version=version)


def write_m4a(path):
    tags = MP4(path)
    tags["\xa9nam"] = ["Tïtle ♫"]
    tags["\xa9ART"] = ["Ärtist"]
    tags["aART"] = ["Album Artist"]
    tags["\xa9alb"] = ["Albüm"]
    tags["\xa9gen"] = ["Jazz"]
    tags["\xa9wrt"] = ["Composer"]
    tags["\xa9cmt"] = ["Comment"]
    tags["\xa9day"] = ["2011-03-04T00:00:00Z"]
    tags["trkn"] = [(4, 11)]
    tags["disk"] = [(2, 3)]
    tags["tmpo"] = [128]
    tags["cpil"] = True
    tags["stik"] = [2]
    tags["sonm"] = ["Sort Title"]
    tags["soar"] = ["Sort Artist"]
    tags["soal"] = ["Sort Album"]
    tags["----:com.apple.iTunes:iTunSMPB"] = [
        MP4FreeForm(b" 00000000 00000840 000001CA 0000000000000000")]
    tags.save()


def main(out, plain_mp3, plain_m4a):
    for name, version, encoding, texts in MP3S:
        path = os.path.join(out, name)
        shutil.copyfile(plain_mp3, path)
        write_mp3(path, version, encoding, texts)
    path = os.path.join(out, "desktop-items.m4a")
    shutil.copyfile(plain_m4a, path)
    write_m4a(path)
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
