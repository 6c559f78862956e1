#!/usr/bin/env bash
# The sample host as a user runs it, on device folders made by `halyard init`:
#   halyard_cli_test.sh HALYARD DATA_DIR [GPOD_DUMP] [REALWORLD_DIR]
# Checks exit statuses, what is printed, and that libgpod (when built) reads what was written.
set -uo pipefail

halyard="$1"
data="$2"
gpod_dump="${3:-}"
realworld="${4:-}"
work="$(mktemp -d "${TMPDIR:-/tmp}/halyard-cli.XXXXXX")"
shared=""  # a folder every user can reach, made when the test runs a step as nobody
trap 'rm -rf "$work" ${shared:+"$shared"}' EXIT

source "$(dirname "$0")/../support/checks.sh"

source "$(dirname "$0")/earlier_device.sh"

# init: the library sets up a blank device, with the music folders of a model not known.
fresh="$work/fresh"
run "init" 0 "$halyard" init "$fresh"
[[ -d "$fresh/iPod_Control/Music/F00" && -d "$fresh/iPod_Control/Music/F19" &&
  ! -e "$fresh/iPod_Control/Music/F20" ]] || fail "init: not the 20 music folders of a model not known"
expect_text "init" "$out" "(20 music folders)"
[[ -s "$fresh/iPod_Control/iTunes/iTunesDB" ]] || fail "init: no database"
run "device of an initialised device" 0 "$halyard" device --device "$fresh"
expect_text "device of an initialised device" "$out" "version 0x30, 8 data sets (types 1, 3, 2, 4, 8, 6, 10, 5)"
expect_text "device of an initialised device" "$out" "writable: yes"
run "add to an initialised device" 0 "$halyard" add "$data/cbr64-mono.mp3" --quiet --device "$fresh"
[[ -e "$fresh/iPod_Control/Music/F00/AAAA.mp3" ]] || fail "add to an initialised device: not in F00"
run "list of an initialised device" 0 "$halyard" list --device "$fresh"
expect_text "list of an initialised device" "$out" "1 track"

# A blank device of the earlier kind: a database the library reads and libgpod parses.
device="$work/device"
earlier_device "$device"
run "list of a blank device" 0 "$halyard" list --device "$device"
expect_text "list of a blank device" "$out" "0 tracks"
run "list --json of a blank device" 0 "$halyard" list --device "$device" --json
[[ "$out" == "[]" ]] || fail "list --json of a blank device: got '$out'"
run "count of a blank device" 0 "$halyard" count --device "$device"
[[ "$out" == 0* ]] || fail "count of a blank device: got '$out'"
run "generation of a blank device" 0 "$halyard" generation --device "$device"
[[ "$out" == "0 (earlier kind; tracks can be added and deleted)" ]] ||
  fail "generation of a blank device: got '$out'"
run "locate with --device" 0 "$halyard" locate --device "$device"
[[ "$out" == 'E:\' ]] || fail "locate with --device: got '$out'"
# The drive table straight from the environment: a fixed drive and an empty removable one are
# passed over, the device's own folder names are found whatever their case.
mkdir "$work/empty-drive" "$work/other-case"
cp -r "$device/iPod_Control" "$work/other-case/IPOD_CONTROL"
mv "$work/other-case/IPOD_CONTROL/iTunes" "$work/other-case/IPOD_CONTROL/itunes"
table="F=fixed:$device;G=removable:$work/empty-drive;H=removable:$work/other-case"
run "locate from the environment" 0 env HALYARD_EMULATED_DRIVES="$table" "$halyard" locate
[[ "$out" == 'H:\' ]] || fail "locate from the environment: got '$out'"
# The host reads the table as the library does: a later entry for a letter wins; an entry of an
# unknown type or without a folder is no drive, and a letter beyond ASCII names none.
run "doctor on the table's last E:" 0 env HALYARD_EMULATED_DRIVES="E=removable:$work/empty-drive;E=removable:$device" \
  "$halyard" doctor --drive 'E:\'
for case in "F=floppy:$device|F:\\" "G=removable:|G:\\" "E=removable:$device|Ņ:\\"; do
  run "doctor on ${case#*|} of ${case%|*}" 1 env HALYARD_EMULATED_DRIVES="${case%|*}" "$halyard" \
    doctor --drive "${case#*|}"
  expect_text "doctor on ${case#*|} of ${case%|*}" "$err" "no drive has that root"
done
# A ';' in a device's folder: --device escapes it, and a table writes it twice; the library
# (count, add) and the host (doctor) both find the folder.
semi="$work/semi;colon"
run "init of a folder with ';'" 0 "$halyard" init "$semi"
run "add to a folder with ';'" 0 "$halyard" add "$data/cbr64-mono.mp3" --quiet --device "$semi"
[[ -e "$semi/iPod_Control/Music/F00/AAAA.mp3" ]] || fail "add to a folder with ';': no copy there"
run "count of a folder with ';' in the table" 0 \
  env HALYARD_EMULATED_DRIVES="E=removable:${semi//;/;;};F=fixed:$device" "$halyard" count
[[ "$out" == 1* ]] || fail "count of a folder with ';' in the table: got '$out'"
run "doctor of a folder with ';'" 0 "$halyard" doctor --device "$semi"
expect_text "doctor of a folder with ';'" "$out" "nothing to repair"
run "count from the environment" 0 env HALYARD_EMULATED_DRIVES="$table" "$halyard" count
[[ "$out" == 0* ]] || fail "count from the environment: got '$out'"
run "locate without a device" 1 env HALYARD_EMULATED_DRIVES="F=fixed:$device" "$halyard" locate
run "device of a blank device" 0 "$halyard" device --device "$device"
expect_text "device of a blank device" "$out" "3 data sets (types 1, 3, 2)"
expect_text "device of a blank device" "$out" "signature   unknown"
expect_text "device of a blank device" "$out" "writable: yes"
if [[ -n "$gpod_dump" ]]; then
  run "libgpod reads a blank device" 0 "$gpod_dump" "$device/iPod_Control/iTunes/iTunesDB"
  [[ "$out" == $'playlist\t1\tiPod\t0' ]] || fail "libgpod reads a blank device: got '$out'"
  named="$work/named"
  run "init --name" 0 "$halyard" init "$named" --name "Küche"
  run "libgpod reads the name init gave" 0 "$gpod_dump" "$named/iPod_Control/iTunes/iTunesDB"
  [[ "$out" == $'playlist\t1\tK\u00fcche\t0' || "$out" == $'playlist\t1\tKüche\t0' ]] ||
    fail "init --name: libgpod reads '$out'"
fi
# A model that checks a signature, its key not found: nothing is written.
unsigned="$work/unsigned"
mkdir -p "$unsigned/iPod_Control/Device"
printf 'ModelNumStr: xC297\n' >"$unsigned/iPod_Control/Device/SysInfo"
run "init of a classic without its key" 1 "$halyard" init "$unsigned"
expect_text "init of a classic without its key" "$err" "KvInitDevice returned 16"
[[ ! -e "$unsigned/iPod_Control/iTunes" ]] || fail "init of a classic without its key: wrote files"

# The library adds to a blank device: the first track gets the identifier 1, lands in F23 and is
# the master playlist's one member. Piped, the progress is plain percentages, not a bar, and goes
# to standard error with the warnings.
run "add to a blank device" 0 "$halyard" add --basic "$data/cbr64-mono.mp3" --title "First song" \
  --device "$device"
expect_text "add to a blank device" "$out" "added track 1: First song.mp3"
expect_text "add to a blank device" "$err" "  cbr64-mono: 100%"
[[ "$err" != *$'\r'* && "$err" != *"[#"* ]] || fail "add to a blank device: a bar in a pipe"
[[ "$out" != *"100%"* ]] || fail "add to a blank device: progress on standard output"
cmp -s "$data/cbr64-mono.mp3" "$device/iPod_Control/Music/F23/AAAA.mp3" ||
  fail "add to a blank device: no exact copy in F23"
run "list --basic --json after the add" 0 "$halyard" list --device "$device" --basic --json
expect_text "list --basic --json after the add" "$out" '"trackId": 1, "fileName": "First song.mp3"'
run "list --json after the add" 0 "$halyard" list --device "$device" --json
expect_text "list --json after the add" "$out" '"trackId": 1, "databaseId": '
expect_text "list --json after the add" "$out" '"fileSize": 24449, '
expect_text "list --json after the add" "$out" '"fileType": "MP3", '
# The 64-bit database id as a string (it passes 2^53), the bit rate in bit/s as its name says.
python3 -c 'import json, sys
track = json.load(sys.stdin)[0]
assert isinstance(track["databaseId"], str) and 0 < int(track["databaseId"]) < 2**64, track
assert track["bitsPerSecond"] == 64000, track' <<<"$out" ||
  fail "list --json after the add: the database id or the bit rate: $out"
expect_text "list --json after the add" "$out" '"title": "First song"'
run "list after the add" 0 "$halyard" list --device "$device"
expect_text "list after the add" "$out" $'\n 1  First song'
expect_text "list after the add" "$out" "24449"
expect_text "list after the add" "$out" "1 track"
# An identifier past 32 bits is refused whole, not cut to the track it wraps to.
run "delete of an id past 32 bits" 2 "$halyard" delete 4294967297 --device "$device"
expect_text "delete of an id past 32 bits" "$err" \
  "the track identifier takes a whole number from -2147483648 to 2147483647"
run "count after the refused delete" 0 "$halyard" count --device "$device"
[[ "$out" == 1* ]] || fail "delete of an id past 32 bits: the track went"
if [[ -n "$gpod_dump" ]]; then
  run "libgpod reads the first track" 0 "$gpod_dump" "$device/iPod_Control/iTunes/iTunesDB"
  expected=$'track\t1\t24449\tFirst song\t:iPod_Control:Music:F23:AAAA.mp3\n'
  expected+=$'playlist\t1\tiPod\t1\nmember\t1'
  [[ "$out" == "$expected" ]] || fail "libgpod reads the first track: got '$out'"
fi

# The default add and delete carry metadata, on the same blank device: the second track lands in
# the only music folder, F23, and goes again with its file.
run "add with metadata" 0 "$halyard" add "$data/cbr128-stereo-plain.mp3" --artist "Mono Man" \
  --album "Tests" --track 2 --device "$device"
expect_text "add with metadata" "$out" "added track 2: cbr128-stereo-plain by Mono Man on Tests"
cmp -s "$data/cbr128-stereo-plain.mp3" "$device/iPod_Control/Music/F23/AAAB.mp3" ||
  fail "add with metadata: no exact copy in F23"
run "add of a file that is no media" 1 "$halyard" add "$device/iPod_Control/iTunes/iTunesDB" \
  --device "$device"
expect_text "add of a file that is no media" "$err" "is not a media file the library can inspect"
[[ ! -e "$device/iPod_Control/Music/F23/AAAC" ]] || fail "add of a file that is no media: copied"
# KvAddTrack inspects the file itself: the host adds what it takes, an audiobook among them.
cp "$data/aac-stereo.m4a" "$work/book.m4b"
run "add of an audiobook" 0 "$halyard" add "$work/book.m4b" --quiet --device "$device"
expect_text "add of an audiobook" "$out" "added track 3: book ("
run "delete of the audiobook" 0 "$halyard" delete 3 --quiet --device "$device"
# The file's own tags describe the track; an option replaces one of them.
run "add with the file's tags" 0 "$halyard" add "$data/cbr128-stereo-id3v1.mp3" --album "Tests" \
  --quiet --device "$device"
expect_text "add with the file's tags" "$out" "added track 3: Tone by Halyard on Tests"
run "delete of the tagged track" 0 "$halyard" delete 3 --quiet --device "$device"
printf 'not audio' >"$work/notes.mp3"
run "add --force of a file that is no media" 0 "$halyard" add --basic "$work/notes.mp3" --force \
  --quiet --device "$device"
expect_text "add --force of a file that is no media" "$out" "AAAC.mp3"
[[ -z "$err" ]] || fail "add --force --quiet: something on standard error: $err"
run "delete with metadata" 0 "$halyard" delete 2 --device "$device"
[[ ! -e "$device/iPod_Control/Music/F23/AAAB.mp3" ]] || fail "delete with metadata: file kept"
run "delete of a deleted track" 1 "$halyard" delete 2 --device "$device"
expect_text "delete of a deleted track" "$err" "there is no track 2 on the device"

# Several files in one call, one progress line each; a file already on the device (same size and
# title) is added again with a warning.
run "add of several files" 0 "$halyard" add --basic "$data/cbr64-mono.mp3" "$data/mpeg2-22050.mp3" \
  "$data/cbr64-mono.mp3" --device "$device"
expect_text "add of several files" "$out" "added track 4: cbr64-mono.mp3"
expect_text "add of several files" "$out" "added track 5: mpeg2-22050.mp3"
expect_text "add of several files" "$out" "added track 6: cbr64-mono.mp3"
expect_text "add of several files" "$err" "  mpeg2-22050: 100%"
expect_text "add of several files" "$err" "warning: $data/cbr64-mono.mp3 looks like track 4"
# The copies' names on the device, as the add printed them.
copy_of() { echo "$out" | sed -n "s/^added track $1: .* at E:.iPod_Control.Music.F23.\(....\.mp3\)$/\1/p"; }
four="$(copy_of 4)"
five="$(copy_of 5)"
six="$(copy_of 6)"
run "add of several files with one title" 2 "$halyard" add "$data/cbr64-mono.mp3" \
  "$data/mpeg2-22050.mp3" --title "Same" --device "$device"
expect_text "add of several files with one title" "$err" "--title names one track"

# delete --basic deletes through KvDeleteMusicEx, which deletes any path it is given: the host
# takes only the track's own file.
run "delete --path of another track's file" 1 "$halyard" delete 4 \
  --path 'E:\iPod_Control\Music\F23\AAAA.mp3' --device "$device"
expect_text "delete --path of another track's file" "$err" "is not the file of track 4"
[[ -e "$device/iPod_Control/Music/F23/AAAA.mp3" && -e "$device/iPod_Control/Music/F23/$four" ]] ||
  fail "delete --path of another track's file: a file went"
run "delete --path of the database" 1 "$halyard" delete 4 \
  --path 'E:\iPod_Control\iTunes\iTunesDB' --device "$device"
[[ -s "$device/iPod_Control/iTunes/iTunesDB" ]] || fail "delete --path of the database: it went"
run "delete --path of an unknown track" 1 "$halyard" delete 99 \
  --path 'E:\iPod_Control\Music\F23\AAAA.mp3' --device "$device"
expect_text "delete --path of an unknown track" "$err" "there is no track 99"
# The track's file as Windows also names it: another case, '/' for '\'.
lower="$(echo "$four" | tr 'A-Z' 'a-z')"
run "delete --path of the track's file" 0 "$halyard" delete 4 \
  --path "e:/IPOD_CONTROL/music/F23/$lower" --device "$device"
[[ ! -e "$device/iPod_Control/Music/F23/$four" ]] || fail "delete --path: the file stayed"
run "delete --basic without a path" 0 "$halyard" delete 5 --basic --device "$device"
[[ ! -e "$device/iPod_Control/Music/F23/$five" ]] || fail "delete --basic: the file stayed"
run "delete of the duplicate" 0 "$halyard" delete 6 --device "$device"
[[ ! -e "$device/iPod_Control/Music/F23/$six" ]] || fail "delete of the duplicate: the file stayed"

# doctor reads the device and changes nothing without --fix.
run "doctor of a sound device" 0 "$halyard" doctor --device "$device"
expect_text "doctor of a sound device" "$out" "iTunesDB: whole"
expect_text "doctor of a sound device" "$out" "nothing to repair"
printf 'left by an interrupted add' >"$device/iPod_Control/Music/F23/ZZZZ.mp3"
mv "$device/iPod_Control/Music/F23/AAAA.mp3" "$work/AAAA.mp3"
run "doctor finds an orphan and a missing file" 1 "$halyard" doctor --device "$device"
expect_text "doctor finds an orphan and a missing file" "$out" 'orphan: E:\iPod_Control\Music\F23\ZZZZ.mp3'
expect_text "doctor finds an orphan and a missing file" "$out" 'missing: E:\iPod_Control\Music\F23\AAAA.mp3'
[[ -e "$device/iPod_Control/Music/F23/ZZZZ.mp3" ]] || fail "doctor without --fix deleted a file"
run "doctor --json" 1 "$halyard" doctor --json --device "$device"
expect_text "doctor --json" "$out" '"orphans": ["'
expect_text "doctor --json" "$out" '"healthy": false}'
run "doctor --fix" 1 "$halyard" doctor --fix --device "$device"
expect_text "doctor --fix" "$out" 'fixed: deleted E:\iPod_Control\Music\F23\ZZZZ.mp3'
[[ ! -e "$device/iPod_Control/Music/F23/ZZZZ.mp3" ]] || fail "doctor --fix kept the orphan"
mv "$work/AAAA.mp3" "$device/iPod_Control/Music/F23/AAAA.mp3"

# init keeps an existing device unless told otherwise.
before="$(cksum <"$device/iPod_Control/iTunes/iTunesDB")"
run "init over a device" 1 "$halyard" init "$device"
expect_text "init over a device" "$err" "--force"
[[ "$(cksum <"$device/iPod_Control/iTunes/iTunesDB")" == "$before" ]] ||
  fail "init over a device: the database changed"
run "init --force" 0 "$halyard" init "$device" --force
run "init without a folder" 2 "$halyard" init
expect_text "init without a folder" "$err" "usage: halyard init"
run "tags without a file" 2 "$halyard" tags
expect_text "tags without a file" "$err" "halyard: tags needs at least one file"
run "init into a file" 1 "$halyard" init "$device/iPod_Control/iTunes/iTunesDB"

# repair puts iTunesDB.bak back when an interrupted rewrite left no whole iTunesDB.
cut="$work/cut"
mkdir "$cut"
run "init of the device to repair" 0 "$halyard" init "$cut"
db="$cut/iPod_Control/iTunes/iTunesDB"
cp "$db" "$work/whole"
run "repair of a whole database" 0 "$halyard" repair --device "$cut"
expect_text "repair of a whole database" "$out" "nothing to repair"
mv "$db" "$db.bak"
run "repair of a missing database" 0 "$halyard" repair --device "$cut"
cmp -s "$db" "$work/whole" || fail "repair of a missing database: iTunesDB is not the backup"
[[ ! -e "$db.bak" ]] || fail "repair of a missing database: iTunesDB.bak is still there"
cp "$db" "$db.bak"
head -c 100 "$work/whole" >"$db"
run "repair of a database cut short" 0 "$halyard" repair --device "$cut"
cmp -s "$db" "$work/whole" || fail "repair of a database cut short: iTunesDB is not the backup"
head -c 100 "$work/whole" >"$db"
run "repair without a backup" 0 "$halyard" repair --device "$cut"
expect_text "repair without a backup" "$out" "made a blank iTunesDB"

# A device that cannot be written: the failure says so. Permission bits do not stop root, so
# root runs the add as nobody, from a copy of halyard, its libraries and the device in a folder
# that nobody reaches: the checkout and the test's own temporary folder may lie where nobody
# cannot enter (root's home, a private temporary folder).
readonly_device="$work/readonly"
as_user=()
if [[ $(id -u) -eq 0 ]]; then
  if command -v setpriv >/dev/null; then
    shared="$(mktemp -d /tmp/halyard-nobody.XXXXXX)"
    chmod 755 "$shared"
    cp "$halyard" "$shared/halyard"
    # The libraries that come with the build, not the system's.
    ldd "$halyard" | awk '$2 == "=>" && $3 ~ /^\// {print $3}' | grep -v -E '^/(usr/)?lib' |
      while read -r library; do cp "$library" "$shared/"; done
    cp "$data/cbr64-mono.mp3" "$shared/"
    chmod -R a+rX "$shared"
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups env LD_LIBRARY_PATH="$shared")
    if ! "${as_user[@]}" "$shared/halyard" --version >/dev/null 2>"$work/err"; then
      echo "skipped: the add to a read-only device as nobody (halyard does not run as nobody" \
        "from $shared: $(cat "$work/err"))"
      as_user=()
    fi
    readonly_device="$shared/readonly"
  else
    echo "skipped: the add to a read-only device (root, and no setpriv to run it as nobody)"
  fi
fi
if [[ $(id -u) -ne 0 || ${#as_user[@]} -gt 0 ]]; then
  halyard_as="$halyard"
  sample="$data/cbr64-mono.mp3"
  if [[ ${#as_user[@]} -gt 0 ]]; then
    halyard_as="$shared/halyard"
    sample="$shared/cbr64-mono.mp3"
  fi
  earlier_device "$readonly_device"
  chmod -R a+rX "$readonly_device"
  chmod a-w "$readonly_device/iPod_Control/Music/F23"
  run "add to a read-only device" 1 "${as_user[@]}" "$halyard_as" add "$sample" \
    --device "$readonly_device"
  expect_text "add to a read-only device" "$err" "the device is read-only"
  chmod u+w "$readonly_device/iPod_Control/Music/F23"
  # A device folder that cannot be written stands for a read-only volume.
  chmod -R a-w "$readonly_device"
  run "device of a read-only volume" 0 "${as_user[@]}" "$halyard_as" device --device "$readonly_device"
  expect_text "device of a read-only volume" "$out" "writable: no, the volume is read-only"
  run "generation of a read-only volume" 0 "${as_user[@]}" "$halyard_as" generation \
    --device "$readonly_device"
  expect_text "generation of a read-only volume" "$out" "tracks cannot be added or deleted: the volume is read-only"
  chmod -R u+w "$readonly_device"
fi

# Failures name the export, its result and the result's meaning.
empty="$work/empty"
mkdir "$empty"
run "space without a device" 1 "$halyard" space --device "$empty"
expect_text "space without a device" "$err" "KvGetMusicInfoEx returned -1 (no device found"
run "delete on a blank device" 1 "$halyard" delete 1 --device "$device"
expect_text "delete on a blank device" "$err" "there is no track 1 on the device"
damaged="$work/damaged"
mkdir "$damaged"
run "init of the damaged device" 0 "$halyard" init "$damaged"
head -c 30 "$device/iPod_Control/iTunes/iTunesDB" >"$damaged/iPod_Control/iTunes/iTunesDB"
run "delete on a damaged database" 1 "$halyard" delete 7 \
  --path 'E:\iPod_Control\Music\F23\AAAA.mp3' --device "$damaged"
expect_text "delete on a damaged database" "$err" "KvListTracks returned -11 (the database is damaged)"
run "generation of a damaged database" 0 "$halyard" generation --device "$damaged"
expect_text "generation of a damaged database" "$out" "tracks cannot be added or deleted: the database is damaged"
run "info of a missing file" 1 "$halyard" info "$work/missing.mp3"
expect_text "info of a missing file" "$err" "no such file: $work/missing.mp3"
run "info of a file that is no media" 1 "$halyard" info "$work/notes.mp3"
expect_text "info of a file that is no media" "$err" "KvGetFileInfo returned 0"
run "add of a missing file" 1 "$halyard" add "$work/missing.mp3" --device "$device"
expect_text "add of a missing file" "$err" "no such file: $work/missing.mp3"
run "tags of a missing file" 1 "$halyard" tags "$work/missing.mp3"
expect_text "tags of a missing file" "$err" "KvGetFileTags returned 0"

# The tags and the exact duration beside the record: LAME states 576 samples of delay and 756 of
# padding around 3 s of audio, while the record's duration sums frames, the Info frame included.
run "info with tags" 0 "$halyard" info "$data/vbr-joint-id3v2.mp3"
expect_text "info with tags" "$out" "duration         3043 ms"
expect_text "info with tags" "$out" "exact duration   3000 ms (encoder delay 576, padding 756 samples)"
expect_text "info with tags" "$out" "title            Varied"
run "info --json with tags" 0 "$halyard" info "$data/vbr-joint-id3v2.mp3" --json
expect_text "info --json with tags" "$out" '{"tags": {"mediaKind": 1, "durationMs": 3000,'
expect_text "info --json with tags" "$out" '"title": "Varied", "artist": "Halyard"'
expect_text "info --json with tags" "$out" '"fileInfo": {"fileType": "MP3", "fileSize": 19229, "durationMs": 3043,'
expect_text "info --json with tags" "$out" '"audioCodec": "MP3", "isVbr": 1, "audioBitsPerSecond": '
# An audiobook: KvGetFileInfo leaves .m4b out, so info says why and shows the tags.
run "info of an audiobook" 0 "$halyard" info "$work/book.m4b"
expect_text "info of an audiobook" "$err" "KvGetFileInfo takes .mp3, .mp4, .m4a and .m4v files and leaves .m4b out"
expect_text "info of an audiobook" "$out" "media kind       audiobook"
run "info --json of an audiobook" 0 "$halyard" info "$work/book.m4b" --json
expect_text "info --json of an audiobook" "$out" '{"tags": {"mediaKind": 8, "durationMs": 3000,'
expect_text "info --json of an audiobook" "$out" '"fileInfo": null, "fileInfoMissing": "KvGetFileInfo takes'
run "tags of two files" 0 "$halyard" tags "$data/vbr-joint-id3v2.mp3" "$data/cbr128-stereo-id3v1.mp3"
expect_text "tags of two files" "$out" "$data/cbr128-stereo-id3v1.mp3"$'\n'"  exact duration   3000 ms"
expect_text "tags of two files" "$out" "  title            Tone"
run "tags --json" 0 "$halyard" tags "$data/cbr128-stereo-id3v1.mp3" --json
expect_text "tags --json" "$out" '"tags": {"mediaKind": 1, "durationMs": 3000, "encoderDelay": 576'
expect_text "tags --json" "$out" '"title": "Tone", "artist": "Halyard", "albumArtist": ""'
run "unknown command" 2 "$halyard" frobnicate
expect_text "unknown command" "$err" "usage: halyard <command>"
run "no command" 2 "$halyard"
# Strict options: an option a command does not take, or one without its value, is refused with
# the command's usage on standard error.
run "unknown option" 2 "$halyard" list --jsno --device "$device"
expect_text "unknown option" "$err" "unknown option --jsno"
expect_text "unknown option" "$err" "usage: halyard list"
[[ -z "$out" ]] || fail "unknown option: printed '$out'"
run "option without its value" 2 "$halyard" add "$data/cbr64-mono.mp3" --title
expect_text "option without its value" "$err" "--title needs a value"
# Each number is held to its field's range and the refusal names it: OPTION VALUE|RANGE.
for case in "--track -5|0 to 2147483647" "--track 99999999999|0 to 2147483647" \
  "--year 2e3|0 to 2147483647" "--bpm 65536|0 to 65535" "--discs 2147483648|0 to 2147483647"; do
  option="${case%|*}"
  run "add $option" 2 "$halyard" add "$data/cbr64-mono.mp3" $option --device "$device"
  expect_text "add $option" "$err" "${option% *} takes a whole number from ${case#*|}"
done
run "add --basic with a duration past 31 bits" 2 "$halyard" add --basic "$data/cbr64-mono.mp3" \
  --duration 2147483648 --device "$device"
expect_text "add --basic with a duration past 31 bits" "$err" "--duration takes a whole number"
run "count after the refused numbers" 0 "$halyard" count --device "$device"
[[ "$out" == 0* ]] || fail "a refused number: a track was added"
# The largest values are taken as given.
run "add with the largest numbers" 0 "$halyard" add "$data/cbr64-mono.mp3" --track 2147483647 \
  --bpm 65535 --quiet --device "$device"
run "list --json of the largest numbers" 0 "$halyard" list --json --device "$device"
expect_text "list --json of the largest numbers" "$out" '"trackNumber": 2147483647,'
run "delete of the largest numbers" 0 "$halyard" delete 1 --quiet --device "$device"
# An option of the command's other form is refused, not taken for a file: OPTION:WORDS.
for case in "--duration:--duration 5000" "--artist:--basic --artist A"; do
  stray="${case%%:*}"
  run "add ${case#*:}" 2 "$halyard" add "$data/cbr64-mono.mp3" ${case#*:} --device "$device"
  expect_text "add ${case#*:}" "$err" "halyard: $stray does not go with the other options"
  expect_text "add ${case#*:}" "$err" "usage: halyard add"
done
# The table pads by characters, not bytes, and shows control characters escaped.
shown="$work/shown"
earlier_device "$shown"
run "add of a title beyond ASCII" 0 "$halyard" add "$data/cbr64-mono.mp3" --title $'Ünï\e[2J' \
  --artist "A" --quiet --device "$shown"
run "add --basic of a title beyond ASCII" 0 "$halyard" add --basic "$data/cbr64-mono.mp3" \
  --title $'Ünï\x01' --quiet --device "$shown"
run "list of titles beyond ASCII" 0 "$halyard" list --device "$shown"
expect_text "list of titles beyond ASCII" "$out" "Ünï\\u001B[2J$(printf '%21s' '')A$(printf '%24s' '')"
run "list --basic of titles beyond ASCII" 0 "$halyard" list --basic --device "$shown"
expect_text "list --basic of titles beyond ASCII" "$out" "Ünï\\u0001.mp3$(printf '%35s' '')24449"
# --json on every command that prints: one JSON document on standard output.
expect_json() {  # NAME
  python3 -c 'import json, sys; json.load(sys.stdin)' <<<"$out" ||
    fail "$1: not JSON: $out"
}
run "init --json" 0 "$halyard" init "$work/jsoninit" --json
expect_json "init --json"
expect_text "init --json" "$out" '"musicFolders": 20, "kept": []}'
jsondev="$work/jsondev"
earlier_device "$jsondev"
for command in count space generation locate list doctor device; do
  run "$command --json" 0 "$halyard" "$command" --json --device "$jsondev"
  expect_json "$command --json"
done
run "add --json" 0 "$halyard" add --basic "$data/cbr64-mono.mp3" "$data/mpeg2-22050.mp3" --json \
  --device "$jsondev"
expect_json "add --json"
expect_text "add --json" "$out" '"trackId": 2, "fileName": "mpeg2-22050.mp3"'
run "delete --json" 0 "$halyard" delete 1 --json --device "$jsondev"
expect_json "delete --json"
run "copy --json" 0 "$halyard" copy "$data/cbr64-mono.mp3" "$work/copied.mp3" --json
expect_json "copy --json"
run "info --json" 0 "$halyard" info "$data/cbr64-mono.mp3" --json
expect_json "info --json"
run "tags --json of two files" 0 "$halyard" tags "$data/cbr64-mono.mp3" "$data/mpeg2-22050.mp3" --json
expect_json "tags --json of two files"

# Help and usage errors wrap within 80 columns, never inside an option's brackets.
expect_wrapped() {  # NAME TEXT
  local bad
  bad="$(echo "$2" | awk '{ o = gsub(/\[/, "["); c = gsub(/\]/, "]") }
                          length($0) > 80 || o != c')"
  [[ -z "$bad" ]] || fail "$1: lines past 80 columns or broken inside [...]: $bad"
}
run "every command has --help" 0 "$halyard" --help
expect_text "every command has --help" "$out" "--device DIR"
expect_wrapped "--help" "$out"
commands="$(echo "$out" | awk '/^  [a-z]/ {print $1}')"
for command in $commands; do
  run "$command --help" 0 "$halyard" "$command" --help
  expect_text "$command --help" "$out" "usage: halyard $command"
  expect_wrapped "$command --help" "$out"
  run "$command with an unknown option" 2 "$halyard" "$command" --jsno
  expect_text "$command with an unknown option" "$err" "usage: halyard $command"
  expect_wrapped "$command with an unknown option" "$err"
done

# A real classic's database with the SysInfo such a device carries: its layout as the file holds
# it, and the signature that keeps the library from writing it: no GUID, then one that does not
# reproduce the signature (the device's own is not known).
real_db="$realworld/databases/raleigh-2025-04-21_iTunesDB-4"
if [[ -n "$realworld" && -f "$real_db" ]]; then
  classic="$work/classic"
  mkdir "$classic"
  run "init a classic" 0 "$halyard" init "$classic"
  cp "$real_db" "$classic/iPod_Control/iTunes/iTunesDB"
  mkdir -p "$classic/iPod_Control/Device"
  printf 'ModelNumStr: xC297\npszSerialNumber: 8J9501X2Y3Z\nvisibleBuildID: 0x02418000 (2.0.4)\n' \
    >"$classic/iPod_Control/Device/SysInfo"
  run "device of a real classic" 0 "$halyard" device --device "$classic"
  expect_text "device of a real classic" "$out" "iPod classic 160 GB black (7th generation)"
  expect_text "device of a real classic" "$out" "version 0x73, 5 data sets (types 4, 1, 3, 2, 5)"
  expect_text "device of a real classic" "$out" "tracks      2006"
  expect_text "device of a real classic" "$out" "playlists   14"
  expect_text "device of a real classic" "$out" "firmware    2.0.4"
  expect_text "device of a real classic" "$out" "key         none found"
  expect_text "device of a real classic" "$out" "writable: no, the device's signing key is unknown"
  run "generation of a real classic" 0 "$halyard" generation --device "$classic"
  expect_text "generation of a real classic" "$out" "tracks cannot be added or deleted: the device's signing key is unknown"
  run "device --json of a real classic" 0 "$halyard" device --device "$classic" --json
  expect_text "device --json of a real classic" "$out" '"dataSetTypes": [4, 1, 3, 2, 5]'
  expect_text "device --json of a real classic" "$out" '"notWritableReason": 16'
  printf 'FirewireGuid: 0x000A27001A2B3C4D\n' >>"$classic/iPod_Control/Device/SysInfo"
  run "device of a real classic with a GUID" 0 "$halyard" device --device "$classic"
  expect_text "device of a real classic with a GUID" "$out" \
    "key         000A27001A2B3C4D from SysInfo (FirewireGuid)"
  expect_text "device of a real classic with a GUID" "$out" \
    "check       the key does not reproduce the signature on the device"
fi
# A classic the library signs for, its key the drive's serial number: unsigned at first, then
# holding the signature that the add made.
signed="$work/signed"
mkdir "$signed"
run "init a classic to sign" 0 "$halyard" init "$signed"
mkdir -p "$signed/iPod_Control/Device"
printf 'ModelNumStr: xC297\n' >"$signed/iPod_Control/Device/SysInfo"
signed_table="E=removable,serial=000A27001A2B3C4D:$signed"
run "device of a classic not signed yet" 0 env HALYARD_EMULATED_DRIVES="$signed_table" \
  "$halyard" device
expect_text "device of a classic not signed yet" "$out" \
  "key         000A27001A2B3C4D from the drive's USB serial number"
expect_text "device of a classic not signed yet" "$out" "carries no signature yet"
run "add to a classic" 0 env HALYARD_EMULATED_DRIVES="$signed_table" "$halyard" add \
  "$data/cbr64-mono.mp3"
run "device of a signed classic" 0 env HALYARD_EMULATED_DRIVES="$signed_table" "$halyard" device
expect_text "device of a signed classic" "$out" \
  "check       the key reproduces the signature on the device"
expect_text "device of a signed classic" "$out" "writable: yes"
run "device of a signed classic under another serial" 0 \
  env HALYARD_EMULATED_DRIVES="E=removable,serial=000A27001A2B3C4E:$signed" "$halyard" device
expect_text "device of a signed classic under another serial" "$out" \
  "check       the key does not reproduce the signature on the device"

# A shuffle: writable, every add writes its iTunesSD, and the doctor notices one that does not
# match the database and has the library write it again.
shuffle="$work/shuffle"
mkdir "$shuffle"
run "init a shuffle" 0 "$halyard" init "$shuffle"
mkdir -p "$shuffle/iPod_Control/Device"
printf 'ModelNumStr: xC584\n' >"$shuffle/iPod_Control/Device/SysInfo"
run "device of a shuffle" 0 "$halyard" device --device "$shuffle"
expect_text "device of a shuffle" "$out" "family      iPod shuffle, generation 4"
expect_text "device of a shuffle" "$out" "signature   iTunesSD"
expect_text "device of a shuffle" "$out" "writable: yes"
run "add to a shuffle" 0 "$halyard" add --device "$shuffle" "$data/cbr64-mono.mp3"
[[ -s "$shuffle/iPod_Control/iTunes/iTunesSD" ]] || fail "add to a shuffle: no iTunesSD"
cp "$shuffle/iPod_Control/iTunes/iTunesSD" "$work/one-track-iTunesSD"
run "second add to a shuffle" 0 "$halyard" add --device "$shuffle" "$data/cbr128-stereo-plain.mp3"
run "list of a shuffle" 0 "$halyard" list --device "$shuffle"
expect_text "list of a shuffle" "$out" "cbr128-stereo-plain"
expect_text "list of a shuffle" "$out" "2 tracks"
run "doctor of a shuffle in step" 0 "$halyard" doctor --device "$shuffle"
expect_text "doctor of a shuffle in step" "$out" "iTunesSD: in step with the database"
for stale in one-track missing; do
  if [[ $stale == missing ]]; then
    rm "$shuffle/iPod_Control/iTunes/iTunesSD"
    state="missing"
  else
    cp "$work/one-track-iTunesSD" "$shuffle/iPod_Control/iTunes/iTunesSD"
    state="does not match the database"
  fi
  run "doctor of a shuffle, iTunesSD $stale" 1 "$halyard" doctor --device "$shuffle"
  expect_text "doctor of a shuffle, iTunesSD $stale" "$out" "iTunesSD: $state"
  expect_text "doctor of a shuffle, iTunesSD $stale" "$out" "write iTunesSD again"
  run "doctor --json of a shuffle, iTunesSD $stale" 1 "$halyard" doctor --json --device "$shuffle"
  expect_text "doctor --json of a shuffle, iTunesSD $stale" "$out" "\"itunesSd\": \"$state\""
  run "doctor --fix of a shuffle, iTunesSD $stale" 0 "$halyard" doctor --fix --device "$shuffle"
  expect_text "doctor --fix of a shuffle, iTunesSD $stale" "$out" \
    "fixed: had the library write iTunesSD again from the database"
  expect_text "doctor --fix of a shuffle, iTunesSD $stale" "$out" "iTunesSD: in step with the database"
done
run "list of a shuffle after the doctor" 0 "$halyard" list --device "$shuffle"
expect_text "list of a shuffle after the doctor" "$out" "2 tracks"
# The first form, of a 2nd generation shuffle, read the same way.
first="$work/first-form"
mkdir "$first"
run "init a 2nd generation shuffle" 0 "$halyard" init "$first"
mkdir -p "$first/iPod_Control/Device"
printf 'ModelNumStr: xA546\n' >"$first/iPod_Control/Device/SysInfo"
run "add to a 2nd generation shuffle" 0 "$halyard" add --device "$first" "$data/cbr64-mono.mp3"
[[ $(stat -c %s "$first/iPod_Control/iTunes/iTunesSD") -eq $((18 + 558)) ]] ||
  fail "add to a 2nd generation shuffle: not one entry of the first form"
run "doctor of a 2nd generation shuffle" 0 "$halyard" doctor --device "$first"
expect_text "doctor of a 2nd generation shuffle" "$out" "iTunesSD: in step with the database"
cp "$work/one-track-iTunesSD" "$first/iPod_Control/iTunes/iTunesSD"
run "doctor of a 2nd generation shuffle with the other form's file" 1 "$halyard" doctor \
  --device "$first"
expect_text "doctor of a 2nd generation shuffle with the other form's file" "$out" \
  "iTunesSD: does not match the database"
# A device of another model holds no iTunesSD the doctor would look at.
plain="$work/plain"
mkdir "$plain"
run "init a device of another model" 0 "$halyard" init "$plain"
mkdir -p "$plain/iPod_Control/Device"
printf 'ModelNumStr: xA446\n' >"$plain/iPod_Control/Device/SysInfo"
run "add to a device of another model" 0 "$halyard" add --device "$plain" "$data/cbr64-mono.mp3"
[[ ! -e "$plain/iPod_Control/iTunes/iTunesSD" ]] || fail "an iTunesSD on a device of another model"
run "doctor of a device that is no shuffle" 0 "$halyard" doctor --json --device "$plain"
expect_text "doctor of a device that is no shuffle" "$out" '"itunesSd": "not a shuffle"'

run "device of a folder that is no device" 1 "$halyard" device --device "$work"
expect_text "device of a folder that is no device" "$err" "KvGetDeviceInfo returned 4"

finish
