#!/usr/bin/env python3
"""Embeds two pictures in copies of two untagged files with mutagen, for the picture tests.

    embed_pictures.py OUT_DIR PLAIN.mp3 PLAIN.m4a FIRST.png SECOND.png

mutagen-apic.mp3 holds FIRST as an APIC of type 0 ("other") and then SECOND as the front cover
(type 3); mutagen-covr.m4a holds both in its covr item, FIRST first.
"""
import os
import shutil
import sys

from mutagen import id3
from mutagen.mp4 import MP4, MP4Cover


def main():
    out, mp3, m4a, first_path, second_path = sys.argv[1:6]
    with open(first_path, "rb") as f:
        first = f.read()
    with open(second_path, "rb") as f:
        second = f.read()

    path = os.path.join(out, "mutagen-apic.mp3")
    shutil.copyfile(mp3, path)
    tags = id3.ID3()
    tags.add(id3.TIT2(encoding=id3.Encoding.UTF8, text=["Pictures"]))
    tags.add(id3.APIC(encoding=id3.Encoding.UTF16, mime="image/png", type=0, desc="Bäck",
                      data=first))
    tags.add(id3.APIC(encoding=id3.Encoding.UTF16, mime="image/png", type=3, desc="FröNT",
                      data=second))
    tags.save(path, v2_version=3)

    path = os.path.join(out, "mutagen-covr.m4a")
    shutil.copyfile(m4a, path)
    tags = MP4(path)
    tags["covr"] = [MP4Cover(first, imageformat=MP4Cover.FORMAT_PNG),
                    MP4Cover(second, imageformat=MP4Cover.FORMAT_PNG)]
    tags.save()


if __name__ == "__main__":
    main()
