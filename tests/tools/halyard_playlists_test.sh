#!/usr/bin/env bash
# The sample host's playlist commands as a user runs them, on a device made by `halyard init`:
#   halyard_playlists_test.sh HALYARD DATA_DIR [GPOD_DUMP] [GPOD_WRITE]
# Each step checks the exit status and what is printed; refusals leave the database as it was,
# and libgpod (when built) reads every playlist written with its members in order.
set -uo pipefail

halyard="$1"
data="$2"
gpod_dump="${3:-}"
gpod_write="${4:-}"
work="$(mktemp -d "${TMPDIR:-/tmp}/halyard-playlists.XXXXXX")"
trap 'rm -rf "$work"' EXIT

source "$(dirname "$0")/../support/checks.sh"

# json_get NAME EXPRESSION: evaluates EXPRESSION (Python, over the document `d`) on $out.
json_get() {
  python3 -c 'import json, sys
d = json.loads(sys.stdin.read())
print(eval(sys.argv[1]))' "$2" <<<"$out" || fail "$1: not the JSON expected: $out"
}

device="$work/device"
db="$device/iPod_Control/iTunes/iTunesDB"
hal() { "$halyard" "$@" --device "$device"; }
run "init" 0 "$halyard" init "$device"
for file in cbr64-mono.mp3 cbr128-stereo-plain.mp3 aac-stereo.m4a; do
  run "add $file" 0 hal add "$data/$file" --quiet
done

# libgpod's view of playlist NAME: its members' ids on one line ("3 1"), "absent" when it has none
# of that name.
gpod_members() {
  "$gpod_dump" "$db" | awk -F'\t' -v name="$1" '
    $1 == "playlist" { inside = ($3 == name); if (inside) { found = 1; line = "" } next }
    $1 == "member" && inside { line = line (line == "" ? "" : " ") $2 }
    END { print found ? line : "absent" }'
}
expect_gpod() {  # NAME PLAYLIST MEMBERS
  [[ -z "$gpod_dump" ]] && return
  local got
  got="$(gpod_members "$2")"
  [[ "$got" == "$3" ]] || fail "$1: libgpod reads playlist '$2' as '$got', expected '$3'"
}

# A blank device has its master playlist alone, named as init named the device.
run "playlists of a new device" 0 hal playlists
expect_text "playlists of a new device" "$out" "master        3  iPod"
expect_text "playlists of a new device" "$out" "1 playlist"

# create: a playlist of the tracks given, in that order, repeats kept; its id is printed, and the
# listing, show and libgpod agree on it.
run "create" 0 hal playlist create "Road trip" 3 1 3
[[ "$out" =~ ^created\ playlist\ ([0-9A-F]{16})\ \"Road\ trip\":\ 3\ tracks\; ]] ||
  fail "create: got '$out'"
road="${BASH_REMATCH[1]:-}"
run "playlists --json" 0 hal playlists --json
[[ "$(json_get "playlists --json" '[(p["kind"], p["trackCount"], p["name"]) for p in d]')" == \
  "[('master', 3, 'iPod'), ('normal', 3, 'Road trip')]" ]] || fail "playlists --json: $out"
[[ "$(json_get "playlists --json" 'd[1]["playlistId"]')" == "$road" ]] ||
  fail "playlists --json: the id is not create's: $out"
run "show" 0 hal playlist show "Road trip"
expect_text "show" "$out" "playlist $road \"Road trip\": normal, 3 tracks"
expect_text "show" "$out" $'   1           3  aac-stereo\n   2           1  cbr64-mono\n   3           3'
expect_gpod "create" "Road trip" "3 1 3"

# Each change through the name or the id (in either case), read back by show --json and by
# libgpod: ACTION | ARGS (';' between words) | the members after it.
lower="$(tr 'A-F' 'a-f' <<<"$road")"
steps=(
  "add|Road trip;2|3 1 3 2"
  "move|$lower;2;1|2 3 1 3"
  "move|$road;3;4|2 1 3 3"
  "remove|Road trip;3|2 1"
  "add|$road;1;1|2 1 1 1"
  "remove|$road;1;2|"
)
for step in "${steps[@]}"; do
  IFS='|' read -r action args members <<<"$step"
  IFS=';' read -r -a words <<<"$args"
  name="$action ${words[*]}"
  run "$name" 0 hal playlist "$action" "${words[@]}"
  expect_text "$name" "$out" "changed playlist $road \"Road trip\""
  run "show --json after $name" 0 hal playlist show "$road" --json
  [[ "$(json_get "$name" '" ".join(str(i) for i in d["trackIds"])')" == "$members" ]] ||
    fail "$name: members $out, expected '$members'"
  expect_gpod "$name" "Road trip" "$members"
done

run "rename" 0 hal playlist rename "Road trip" "Trip ☀"
expect_text "rename" "$out" "renamed playlist $road \"Trip ☀\": 0 tracks"
expect_gpod "rename" "Trip ☀" ""
run "rename of the master" 0 hal playlist rename iPod "Pocket"
run "playlists after the renames" 0 hal playlists --json
[[ "$(json_get "renames" '[p["name"] for p in d]')" == "['Pocket', 'Trip ☀']" ]] ||
  fail "renames: $out"

# A name two playlists share: the creation warns, and naming it is an error that lists both ids.
run "create of a second Mix" 0 hal playlist create Mix 1
run "create of a third Mix" 0 hal playlist create Mix 2 --json
expect_text "create of a third Mix" "$err" "is named \"Mix\" too"
second="$(json_get "create --json" 'd["created"]')"
[[ "$(json_get "create --json" '(d["name"], d["trackCount"])')" == "('Mix', 1)" ]] ||
  fail "create --json: $out"
first="$(hal playlists --json | python3 -c 'import json, sys
print([p["playlistId"] for p in json.load(sys.stdin) if p["name"] == "Mix"][0])')"
run "show of a shared name" 1 hal playlist show Mix
expect_text "show of a shared name" "$err" "2 playlists are named \"Mix\" (ids $first, $second)"
run "delete by id of one Mix" 0 hal playlist delete "$second"
expect_text "delete by id of one Mix" "$out" "deleted playlist $second \"Mix\" (its tracks stay"
run "show of the Mix left" 0 hal playlist show Mix --json
[[ "$(json_get "Mix left" 'd["trackIds"]')" == "[1]" ]] || fail "the Mix left: $out"
run "count after the deletion" 0 hal count
[[ "$out" == 3* ]] || fail "deleting a playlist took tracks: $out"
expect_gpod "delete" "Mix" "1"

# Refusals: the exit status, the cause on standard error, and the database as it was.
# NAME | STATUS | ARGS (';' between words) | TEXT ON STANDARD ERROR
refusals=(
  "no action|2||playlist needs an action"
  "unknown action|2|frob|playlist has no action 'frob'"
  "show without a playlist|2|show|playlist show takes PLAYLIST"
  "move without a position|2|move;Mix;1|playlist move takes PLAYLIST ID POSITION"
  "no such playlist|1|show;Nothing|there is no playlist \"Nothing\" on the device"
  "a track id that is no number|2|add;Mix;one|a track identifier takes a whole number"
  "a track id past 32 bits|2|create;Big;4294967297|a track identifier takes a whole number"
  "an empty name|2|create;|a playlist's name cannot be empty"
  "an empty new name|2|rename;Mix;|a playlist's name cannot be empty"
  "a member that names no track|1|create;Gone;1;99|there is no track 99 on the device"
  "adding a track that is not there|1|add;Mix;42|there is no track 42 on the device"
  "removing a track not in it|1|remove;Mix;2|track 2 is not in playlist \"Mix\""
  "moving a track not in it|1|move;Mix;3;1|track 3 is not in playlist \"Mix\""
  "a position past the end|2|move;Mix;1;2|the position in the playlist takes a whole number from 1 to 1"
  "a position that is no number|2|move;Mix;1;first|the position in the playlist takes"
  "members of the master|1|add;Pocket;1|KvUpdatePlaylist returned 13"
  "deleting the master|1|delete;Pocket|KvDeletePlaylist returned 13"
)
before="$work/before"
cp "$db" "$before"
for refusal in "${refusals[@]}"; do
  IFS='|' read -r name status args text <<<"$refusal"
  IFS=';' read -r -a words <<<"$args"
  [[ "$args" == *";" ]] && words+=("")
  run "$name" "$status" hal playlist "${words[@]}"
  expect_text "$name" "$err" "$text"
  cmp -s "$db" "$before" || fail "$name: the database changed"
done

# A playlist stored without an id of its own is listed with id 0 and shown, but not changed: the
# message says why. Mix's id is written over with zeros in both playlist data sets.
python3 - "$db" "$first" <<'EOF' || fail "could not clear Mix's id"
import struct, sys
path, hexid = sys.argv[1], sys.argv[2]
data = open(path, "rb").read()
packed = struct.pack("<Q", int(hexid, 16))
assert data.count(packed) == 2, data.count(packed)
open(path, "wb").write(data.replace(packed, bytes(8)))
EOF
cp "$db" "$before"
run "playlists with an id-less playlist" 0 hal playlists
expect_text "playlists with an id-less playlist" "$out" "0000000000000000  normal        1  Mix"
run "show of an id-less playlist" 0 hal playlist show 0000000000000000
expect_text "show of an id-less playlist" "$out" "   1           1  cbr64-mono"
for action in "rename;Mix;Other" "add;Mix;2" "delete;Mix"; do
  IFS=';' read -r -a words <<<"$action"
  run "${words[0]} of an id-less playlist" 1 hal playlist "${words[@]}"
  expect_text "${words[0]} of an id-less playlist" "$err" \
    "the playlist has no id of its own (it is listed with id 0000000000000000)"
  cmp -s "$db" "$before" || fail "${words[0]} of an id-less playlist: the database changed"
done

# A second playlist without an id: id 0 names both, each is named by its name, and show warns
# that the library reads the members of the first.
python3 - "$db" "$road" <<'EOF' || fail "could not clear Trip's id"
import struct, sys
path, hexid = sys.argv[1], sys.argv[2]
data = open(path, "rb").read()
packed = struct.pack("<Q", int(hexid, 16))
assert data.count(packed) == 2, data.count(packed)
open(path, "wb").write(data.replace(packed, bytes(8)))
EOF
run "an id two id-less playlists share" 1 hal playlist show 0000000000000000
expect_text "an id two id-less playlists share" "$err" \
  "2 playlists answer to \"0000000000000000\" (ids 0000000000000000, 0000000000000000); name one by its name"
run "show of the second id-less playlist" 0 hal playlist show "Trip ☀"
expect_text "show of the second id-less playlist" "$err" \
  "2 playlists have no id of their own; the library reads the members of the first of them"

# Playlists libgpod wrote: its normal playlist is changed; its smart and podcasts playlists are
# listed by kind and keep their members, though they may be renamed.
if [[ -n "$gpod_write" ]]; then
  gdevice="$work/gpod-device"
  run "init for libgpod" 0 "$halyard" init "$gdevice"
  run "libgpod writes" 0 "$gpod_write" --extras "$gdevice/iPod_Control/iTunes/iTunesDB" \
    "One|:iPod_Control:Music:F00:ONE.mp3|1000|MPEG audio file" \
    "Two|:iPod_Control:Music:F00:TWO.mp3|2000|MPEG audio file" \
    "Three|:iPod_Control:Music:F00:THREE.mp3|3000|MPEG audio file"
  ghal() { "$halyard" "$@" --device "$gdevice"; }
  run "playlists libgpod wrote" 0 ghal playlists --json
  kinds="$(json_get "libgpod's kinds" '" ".join(p["kind"] for p in d)')"
  for kind in master normal smart podcasts; do
    [[ " $kinds " == *" $kind "* ]] || fail "libgpod's playlists: no $kind in $out"
  done
  smart="$(json_get "smart" '[p["name"] for p in d if p["kind"] == "smart"][0]')"
  # libgpod numbers the tracks itself: the second is not in Odd.
  run "tracks libgpod wrote" 0 ghal list --json
  second_track="$(json_get "libgpod's tracks" 'd[1]["trackId"]')"
  run "refill of libgpod's Odd" 0 ghal playlist add Odd "$second_track"
  run "show of libgpod's Odd" 0 ghal playlist show Odd --json
  odd="$(json_get "Odd" 'd["trackIds"]')"
  run "members of libgpod's smart playlist" 1 ghal playlist add "$smart" "$second_track"
  expect_text "members of libgpod's smart playlist" "$err" "KvUpdatePlaylist returned 13"
  run "rename of libgpod's smart playlist" 0 ghal playlist rename "$smart" "Clever"
  if [[ -n "$gpod_dump" ]]; then
    db="$gdevice/iPod_Control/iTunes/iTunesDB"
    got="$(gpod_members Odd)"
    [[ "[${got// /, }]" == "$odd" ]] || fail "libgpod reads Odd as '$got', the host as $odd"
    [[ "$(gpod_members Clever)" != absent ]] || fail "libgpod does not read the renamed smart playlist"
  fi
fi

finish
