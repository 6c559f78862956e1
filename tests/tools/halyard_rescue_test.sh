#!/usr/bin/env bash
# A device whose database is lost, cut short or blanked gets its music back: `halyard doctor
# --fix` enters the files of the music folders again with their own tags and deletes only the
# partial copies that are not media; `halyard init` never replaces a database without keeping it.
#   halyard_rescue_test.sh HALYARD DATA_DIR [GPOD_DUMP]
set -uo pipefail

halyard="$1"
data="$2"
gpod_dump="${3:-}"
work="$(mktemp -d "${TMPDIR:-/tmp}/halyard-rescue.XXXXXX")"
trap 'rm -rf "$work"' EXIT

source "$(dirname "$0")/../support/checks.sh"

# The titles the device lists, one a line, sorted: what must survive every rescue.
titles() {
  "$halyard" list --json --device "$1" | sed -n 's/.*"title": "\([^"]*\)".*/\1/p' | sort
}

source "$(dirname "$0")/earlier_device.sh"

# A device with three songs in its one music folder, two of them tagged.
device="$work/device"
db="$device/iPod_Control/iTunes/iTunesDB"
songs="$device/iPod_Control/Music/F23"
earlier_device "$device"
for file in cbr128-stereo-id3v1.mp3 vbr-joint-id3v2.mp3 aac-stereo.m4a; do
  run "add $file" 0 "$halyard" add "$data/$file" --device "$device"
done
expected_titles=$'AAAA\nTone\nVaried'  # the untagged song is named after its file on the device
cp "$db" "$work/three-tracks"

# init refuses a device with a database, or with a backup alone; --force keeps them.
run "init over a device" 1 "$halyard" init "$device"
expect_text "init over a device" "$err" "doctor --fix"
cmp -s "$db" "$work/three-tracks" || fail "init over a device: the database changed"
mv "$db" "$db.bak"
run "init over a backup" 1 "$halyard" init "$device"
[[ ! -e "$db" ]] || fail "init over a backup: wrote a database"
mv "$db.bak" "$db"
printf 'an older backup' >"$db.bak"
run "init --force" 0 "$halyard" init --force "$device"
expect_text "init --force" "$out" "kept the old database as $db.damaged"
cmp -s "$db.damaged" "$work/three-tracks" || fail "init --force: iTunesDB.damaged is not the old database"
[[ "$(cat "$db.bak.damaged" 2>/dev/null)" == 'an older backup' ]] ||
  fail "init --force: the old backup was not kept as iTunesDB.bak.damaged"
run "list after init --force" 0 "$halyard" count --device "$device"
[[ "$out" == 0* ]] || fail "init --force: the new database is not blank ($out)"
run "init --force again" 0 "$halyard" init --force "$device"
[[ -e "$db.damaged.2" ]] || fail "init --force again: the earlier damaged copy was not kept apart"
cmp -s "$db.damaged" "$work/three-tracks" || fail "init --force again: overwrote iTunesDB.damaged"

# On the blank database every song is an orphan; --fix enters them again with their tags.
run "doctor after init --force" 1 "$halyard" doctor --device "$device"
expect_text "doctor after init --force" "$out" "3 files in the music folders that no track names"
expect_text "doctor after init --force" "$out" "adds the orphans back"
[[ "$(ls "$songs" | wc -l)" -eq 3 ]] || fail "doctor without --fix changed the music folder"
run "doctor --fix after init --force" 0 "$halyard" doctor --fix --device "$device"
[[ "$(titles "$device")" == "$expected_titles" ]] ||
  fail "doctor --fix after init --force: tracks $(titles "$device" | tr '\n' ' ')"
run "doctor once fixed" 0 "$halyard" doctor --device "$device"
expect_text "doctor once fixed" "$out" "nothing to repair"

# The database and its backup lost: the advice is the rescue, and the rescue keeps every song.
# A partial copy goes; a file outside the numbered folders is kept and said so.
rm "$db" "$db.bak"
printf 'left by an interrupted add' >"$songs/ZZZZ.mp3"
mkdir "$device/iPod_Control/Music/Other"
cp "$data/cbr64-mono.mp3" "$device/iPod_Control/Music/Other/loose.mp3"
run "doctor of a lost database" 1 "$halyard" doctor --device "$device"
expect_text "doctor of a lost database" "$out" "iTunesDB: missing; iTunesDB.bak: missing"
expect_text "doctor of a lost database" "$out" "'halyard doctor --fix' makes a blank database"
refuse_text "doctor of a lost database" "$out$err" "init"
[[ ! -e "$db" && -e "$songs/ZZZZ.mp3" ]] || fail "doctor without --fix changed the device"
run "doctor --fix of a lost database" 1 "$halyard" doctor --fix --device "$device"
expect_text "doctor --fix of a lost database" "$out" 'made a blank iTunesDB'
expect_text "doctor --fix of a lost database" "$out" 'fixed: added E:\iPod_Control\Music\F23\AAAA.mp3 back as track'
expect_text "doctor --fix of a lost database" "$out" 'fixed: deleted E:\iPod_Control\Music\F23\ZZZZ.mp3'
expect_text "doctor --fix of a lost database" "$err" 'kept E:\iPod_Control\Music\Other\loose.mp3'
[[ ! -e "$songs/ZZZZ.mp3" ]] || fail "doctor --fix kept the partial copy"
[[ -e "$device/iPod_Control/Music/Other/loose.mp3" ]] || fail "doctor --fix deleted a song outside F00-F99"
[[ "$(titles "$device")" == "$expected_titles" ]] ||
  fail "doctor --fix of a lost database: tracks $(titles "$device" | tr '\n' ' ')"
rm -r "$device/iPod_Control/Music/Other"
if [[ -n "$gpod_dump" ]]; then
  run "libgpod reads the rebuilt database" 0 "$gpod_dump" "$db"
  [[ "$(grep -c '^track' <<<"$out")" -eq 3 ]] || fail "libgpod reads the rebuilt database: $out"
  expect_text "libgpod reads the rebuilt database" "$out" $'\tTone\t:iPod_Control:Music:F23:AAAA.mp3'
fi

# A database cut short with no backup to put back: kept as iTunesDB.damaged, songs entered again.
rm -f "$db".*
head -c 100 "$work/three-tracks" >"$db"
run "doctor --fix of a database cut short" 0 "$halyard" doctor --fix --device "$device"
cmp -s "$db.damaged" <(head -c 100 "$work/three-tracks") ||
  fail "doctor --fix of a database cut short: iTunesDB.damaged is not what was there"
[[ "$(titles "$device")" == "$expected_titles" ]] ||
  fail "doctor --fix of a database cut short: tracks $(titles "$device" | tr '\n' ' ')"

# A music folder that links to a folder off the device: the doctor deletes nothing there.
outside="$work/outside"
mkdir -p "$outside/F00"
echo "not a song" >"$outside/F00/notes.mp3"
mv "$device/iPod_Control/Music" "$work/music-kept"
ln -s "$outside" "$device/iPod_Control/Music"
run "doctor --fix through a linked music folder" 1 "$halyard" doctor --fix --device "$device"
expect_text "doctor --fix through a linked music folder" "$err" "is a link to a folder elsewhere"
[[ -e "$outside/F00/notes.mp3" ]] || fail "doctor --fix deleted a file off the device"
rm "$device/iPod_Control/Music"
mv "$work/music-kept" "$device/iPod_Control/Music"

finish "all rescue checks passed"
