#!/usr/bin/env python3
"""What two independent readers, mutagen and ffprobe, say about the tags of media files.

    tag_oracles.py FILE...

Prints one line per field a reader reports: FILE, READER (mutagen or ffprobe), FIELD (named as
in the MediaTags record) and VALUE, separated by tabs; backslashes, tabs, line ends and zeros
inside a value are escaped as \\\\, \\t, \\n, \\r and \\0. A reader that fails on a file reports
nothing for it. Numbers are the record's: the year, and track and disc as number and count.
"""
import concurrent.futures
import json
import re
import subprocess
import sys

import mutagen
import mutagen.id3
import mutagen.mp4

TEXTS = ["title", "artist", "albumArtist", "album", "genre", "composer", "comment",
         "sortTitle", "sortArtist", "sortAlbum"]


def leading_number(text):
    match = re.match(r"\s*(\d+)", str(text))
    return int(match.group(1)) if match else None


def pair(text):
    number, _, count = str(text).partition("/")
    return leading_number(number), leading_number(count) if count else None


def add_pair(fields, prefix, value):
    number, count = pair(value)
    if number:
        fields[prefix + "Number"] = number
    if count:
        fields[prefix + "Count"] = count


def from_id3(tags):
    fields = {}
    frames = {"TIT2": "title", "TPE1": "artist", "TPE2": "albumArtist", "TALB": "album",
              "TCOM": "composer", "TSOT": "sortTitle", "TSOP": "sortArtist",
              "TSOA": "sortAlbum"}
    for frame_id, field in frames.items():
        frame = tags.get(frame_id)
        if frame is not None and frame.text and str(frame.text[0]):
            fields[field] = str(frame.text[0])
    genre = tags.get("TCON")
    if genre is not None and genre.genres and genre.genres[0]:
        fields["genre"] = genre.genres[0]
    for frame in tags.getall("COMM"):
        if frame.desc == "" and frame.text:
            if str(frame.text[0]):
                fields["comment"] = str(frame.text[0])
            break
    date = tags.get("TDRC")
    if date is not None and date.text:
        year = leading_number(date.text[0])
        if year:
            fields["year"] = year
    for frame_id, prefix in (("TRCK", "track"), ("TPOS", "disc")):
        frame = tags.get(frame_id)
        if frame is not None and frame.text:
            add_pair(fields, prefix, frame.text[0])
    bpm = tags.get("TBPM")
    if bpm is not None and bpm.text and leading_number(bpm.text[0]):
        fields["bpm"] = leading_number(bpm.text[0])
    compilation = tags.get("TCMP")
    if compilation is not None and compilation.text and leading_number(compilation.text[0]) is not None:
        fields["compilation"] = 1 if leading_number(compilation.text[0]) else 0
    return fields


def from_mp4(tags):
    fields = {}
    items = {"\xa9nam": "title", "\xa9ART": "artist", "aART": "albumArtist", "\xa9alb": "album",
             "\xa9gen": "genre", "\xa9wrt": "composer", "\xa9cmt": "comment",
             "sonm": "sortTitle", "soar": "sortArtist", "soal": "sortAlbum"}
    for name, field in items.items():
        values = tags.get(name)
        if values and str(values[0]):
            fields[field] = str(values[0])
    day = tags.get("\xa9day")
    if day and leading_number(day[0]):
        fields["year"] = leading_number(day[0])
    for name, prefix in (("trkn", "track"), ("disk", "disc")):
        values = tags.get(name)
        if values:
            number, count = values[0]
            if number:
                fields[prefix + "Number"] = number
            if count:
                fields[prefix + "Count"] = count
    tempo = tags.get("tmpo")
    if tempo and tempo[0]:
        fields["bpm"] = int(tempo[0])
    if "cpil" in tags:
        fields["compilation"] = 1 if tags["cpil"] else 0
    return fields


def run_mutagen(path):
    try:
        if path.lower().endswith(".mp3"):
            return from_id3(mutagen.id3.ID3(path))
        return from_mp4(mutagen.mp4.MP4(path).tags or {})
    except Exception:  # the reader gave up on the file
        return {}


def run_ffprobe(path):
    try:
        output = subprocess.run(
            ["ffprobe", "-v", "quiet", "-show_entries", "format_tags", "-of", "json", path],
            capture_output=True, check=True, timeout=60).stdout
        tags = json.loads(output.decode("utf-8", "replace")).get("format", {}).get("tags", {})
    except Exception:
        return {}
    keys = {"title": "title", "artist": "artist", "album_artist": "albumArtist",
            "album": "album", "genre": "genre", "composer": "composer", "comment": "comment",
            "title-sort": "sortTitle", "sort_name": "sortTitle", "artist-sort": "sortArtist",
            "sort_artist": "sortArtist", "album-sort": "sortAlbum", "sort_album": "sortAlbum"}
    fields = {}
    lowered = {key.lower(): value for key, value in tags.items()}
    for key, field in keys.items():
        if lowered.get(key):
            fields.setdefault(field, lowered[key])
    if leading_number(lowered.get("date", "")):
        fields["year"] = leading_number(lowered["date"])
    for key, prefix in (("track", "track"), ("disc", "disc")):
        if key in lowered:
            add_pair(fields, prefix, lowered[key])
    for key in ("tbpm", "tmpo"):
        if leading_number(lowered.get(key, "")):
            fields["bpm"] = leading_number(lowered[key])
    if leading_number(lowered.get("compilation", "")) is not None:
        fields["compilation"] = 1 if leading_number(lowered["compilation"]) else 0
    return fields


def escape(value):
    text = str(value)
    for raw, escaped in (("\\", "\\\\"), ("\t", "\\t"), ("\n", "\\n"), ("\r", "\\r"),
                         ("\0", "\\0")):
        text = text.replace(raw, escaped)
    return text


def main(paths):
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        probes = list(pool.map(run_ffprobe, paths))
    out = sys.stdout.buffer
    for path, probe in zip(paths, probes):
        for reader, fields in (("mutagen", run_mutagen(path)), ("ffprobe", probe)):
            for field, value in fields.items():
                out.write(f"{escape(path)}\t{reader}\t{field}\t{escape(value)}\n".encode(
                    "utf-8", "surrogatepass"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
