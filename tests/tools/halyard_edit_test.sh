#!/usr/bin/env bash
# halyard edit and halyard rate as a user runs them, on a device folder made by `halyard init`:
#   halyard_edit_test.sh HALYARD DATA_DIR [GPOD_DUMP]
# Checks exit statuses, what is printed, what the listing then shows, that a refusal leaves the
# database as it was, and that libgpod (when built) reads the corrected track.
set -uo pipefail

halyard="$1"
data="$2"
gpod_dump="${3:-}"
work="$(mktemp -d "${TMPDIR:-/tmp}/halyard-edit.XXXXXX")"
trap 'rm -rf "$work"' EXIT

source "$(dirname "$0")/../support/checks.sh"

device="$work/device"
database="$device/iPod_Control/iTunes/iTunesDB"
run "init" 0 "$halyard" init "$device"
run "add" 0 "$halyard" add "$data/cbr64-mono.mp3" --title "Wrnog" --artist "Someone" \
  --album "First Album" --genre "Pop" --track 2 --tracks 9 --quiet --device "$device"
expect_text "add" "$out" "added track 1: Wrnog by Someone on First Album"

# Only what the options name changes; an empty text clears its field.
run "edit" 0 "$halyard" edit 1 --title "Wrong no more" --album "" --device "$device"
[[ "$out" == "edited track 1: Wrong no more by Someone, 0 of 5 stars" ]] ||
  fail "edit: printed '$out'"
run "list --json after the edit" 0 "$halyard" list --json --device "$device"
expect_text "list --json after the edit" "$out" '"trackNumber": 2, "trackCount": 9,'
expect_text "list --json after the edit" "$out" \
  '"title": "Wrong no more", "artist": "Someone", "albumArtist": "", "album": "", "genre": "Pop"'
# A track number alone keeps the track count; the count alone keeps the number.
run "edit of the track number" 0 "$halyard" edit 1 --track 3 --quiet --device "$device"
run "edit of the disc count" 0 "$halyard" edit 1 --discs 2 --year 1999 --quiet --device "$device"
run "list --json after the numbers" 0 "$halyard" list --json --device "$device"
expect_text "list --json after the numbers" "$out" \
  '"year": 1999, "trackNumber": 3, "trackCount": 9, "discNumber": 0, "discCount": 2,'

run "rate" 0 "$halyard" rate 1 4 --device "$device"
[[ "$out" == "rated track 1: Wrong no more by Someone, 4 of 5 stars" ]] ||
  fail "rate: printed '$out'"
run "rate --json" 0 "$halyard" rate 1 5 --json --device "$device"
python3 -c 'import json, sys; t = json.load(sys.stdin); assert t["rating"] == 100, t
assert (t["trackId"], t["title"], t["trackCount"]) == (1, "Wrong no more", 9), t' <<<"$out" ||
  fail "rate --json: $out"
run "edit --json" 0 "$halyard" edit 1 --genre "Rock" --json --device "$device"
python3 -c 'import json, sys; t = json.load(sys.stdin)
assert (t["genre"], t["rating"], t["album"]) == ("Rock", 100, ""), t' <<<"$out" ||
  fail "edit --json: $out"

if [[ -n "$gpod_dump" ]]; then
  run "libgpod reads the corrected track" 0 "$gpod_dump" --details "$database"
  # ID ... YEAR TRACK_NR TRACKS CD_NR CDS PLAYCOUNT RATING TITLE ARTIST ALBUMARTIST ALBUM GENRE
  numbers="$(awk -F'\t' '{print $2 "|" $10 "|" $11 "|" $12 "|" $14}' <<<"$out")"
  [[ "$numbers" == "1|1999|3|9|2" ]] || fail "libgpod reads other numbers: $out"
  texts="$(awk -F'\t' '{print $16 "|" $17 "|" $18 "|" $20 "|" $21}' <<<"$out")"
  [[ "$texts" == "100|Wrong no more|Someone||Rock" ]] || fail "libgpod reads other texts: $out"
fi

# Refusals change nothing: the database stays byte for byte.
cp "$database" "$work/before"
for case in "rate 1 6|2|the number of stars takes a whole number from 0 to 5" \
  "rate 1|2|rate needs a track identifier and a number of stars" \
  "edit 1|2|edit needs at least one option to store" \
  "edit 1 --bpm 65536|2|--bpm takes a whole number from 0 to 65535" \
  "edit x --title T|2|the track identifier takes a whole number" \
  "edit 1 --duration 5|2|unknown option --duration" \
  "edit 7 --title T|1|there is no track 7 on the device (see halyard list)" \
  "edit 7 --track 1|1|there is no track 7 on the device (see halyard list)" \
  "rate 7 3|1|there is no track 7 on the device (see halyard list)"; do
  IFS='|' read -r words status message <<<"$case"
  # shellcheck disable=SC2086 # the words of the command line
  run "$words" "$status" "$halyard" $words --device "$device"
  expect_text "$words" "$err" "$message"
  [[ -z "$out" ]] || fail "$words: printed '$out'"
done
cmp -s "$database" "$work/before" || fail "a refused edit changed the database"

# A damaged database: the failure names the export, its result and the result's meaning.
head -c 30 "$work/before" >"$database"
run "edit of a damaged database" 1 "$halyard" edit 1 --title T --device "$device"
expect_text "edit of a damaged database" "$err" \
  "edit track 1: KvUpdateTrack returned 11 (the database is damaged; nothing changed)"
run "rate of a damaged database" 1 "$halyard" rate 1 2 --device "$device"
expect_text "rate of a damaged database" "$err" "rate track 1: KvUpdateTrack returned 11"
cmp -s <(head -c 30 "$work/before") "$database" || fail "the damaged database was changed"

finish
