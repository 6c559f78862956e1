#!/usr/bin/env bash
# halyard art, and halyard add of a song holding a picture, as a user runs them: on the sample
# device (made by `halyard init`, no model stated), on an emulated classic (its SysInfo states
# the model and its signing key) and on an iPod with a grey screen:
#   halyard_art_test.sh HALYARD DATA_DIR [GPOD_ARTWORK]
# Checks exit statuses, what is printed, that a refusal leaves the device's files as they were,
# and that libgpod (when its tool is built) finds the thumbnails of the track given cover art.
set -uo pipefail

halyard="$1"
data="$2"
gpod_artwork="${3:-}"
work="$(mktemp -d "${TMPDIR:-/tmp}/halyard-art.XXXXXX")"
trap 'rm -rf "$work"' EXIT

source "$(dirname "$0")/../support/checks.sh"

# A device folder made by init, stating the model of the SysInfo text given (none: no SysInfo).
make_device() {  # DIR SYSINFO_TEXT
  run "init $1" 0 "$halyard" init "$1"
  if [[ -n "$2" ]]; then
    mkdir -p "$1/iPod_Control/Device"
    printf '%s' "$2" >"$1/iPod_Control/Device/SysInfo"
  fi
}

# The pictures: a solid red-brown BMP of 64 x 48, and an MP3 holding a JPEG as its front cover
# (an ID3v2.3 tag with one APIC frame before the song's own bytes).
python3 - "$work" "$data/cbr64-mono.mp3" "$data/pictures/baseline-420.jpg" <<'EOF'
import struct, sys
work, song, jpeg = sys.argv[1:4]
width, height = 64, 48
row = bytes([40, 60, 200]) * width  # blue, green, red
bmp = (b"BM" + struct.pack("<IHHI", 54 + len(row) * height, 0, 0, 54)
       + struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(row) * height, 0, 0, 0, 0)
       + row * height)
open(f"{work}/solid.bmp", "wb").write(bmp)
picture = open(jpeg, "rb").read()
apic = b"\0image/jpeg\0\x03\0" + picture
frame = b"APIC" + struct.pack(">IH", len(apic), 0) + apic
size = len(frame)
syncsafe = bytes([(size >> 21) & 0x7F, (size >> 14) & 0x7F, (size >> 7) & 0x7F, size & 0x7F])
open(f"{work}/covered.mp3", "wb").write(b"ID3\3\0\0" + syncsafe + frame + open(song, "rb").read())
EOF
printf 'not a picture' >"$work/notes.jpg"

# The sample device states no model and holds no ArtworkDB: the library knows no cover-art
# format for it, so it shows none.
sample="$work/sample"
make_device "$sample" ""
run "add of a covered song to the sample device" 0 "$halyard" add "$work/covered.mp3" \
  --quiet --device "$sample"
[[ ! -e "$sample/iPod_Control/Artwork" ]] || fail "the sample device took cover art"
run "art on the sample device" 1 "$halyard" art 1 "$work/solid.bmp" --device "$sample"
expect_text "art on the sample device" "$err" \
  "give track 1 the cover art of $work/solid.bmp: KvSetTrackArtwork returned 17"
[[ ! -e "$sample/iPod_Control/Artwork" ]] || fail "art on the sample device wrote cover art"

# A classic: its formats come from the model, its key from SysInfo.
classic="$work/classic"
artwork_db="$classic/iPod_Control/Artwork/ArtworkDB"
make_device "$classic" $'ModelNumStr: xB147\nFirewireGuid: 0x000A27001A2B3C4D\n'
run "add of a covered song" 0 "$halyard" add "$work/covered.mp3" --quiet --device "$classic"
[[ -s "$artwork_db" ]] || fail "add of a covered song: no ArtworkDB"
for track in 2 3; do
  run "add of track $track" 0 "$halyard" add "$data/cbr64-mono.mp3" --quiet --device "$classic"
done
run "add of another covered song" 0 "$halyard" add "$work/covered.mp3" --quiet --device "$classic"

run "art of a picture" 0 "$halyard" art 2 "$work/solid.bmp" --device "$classic"
[[ "$out" == "track 2 has the cover art of $work/solid.bmp" ]] || fail "art: printed '$out'"
run "art --remove" 0 "$halyard" art 4 --remove --json --device "$classic"
python3 -c 'import json, sys; t = json.load(sys.stdin)
assert (t["trackId"], t["coverArt"], t["source"]) == (4, False, None), t
assert 0 <= t["freeMb"] <= t["totalMb"], t' <<<"$out" || fail "art --remove --json: $out"

if [[ -n "$gpod_artwork" ]]; then
  # DBID HAS_ARTWORK MHII_LINK THUMBNAILS [WxH:R,G,B ...], one line per track in order.
  run "libgpod reads the classic's cover art" 0 "$gpod_artwork" read "$classic"
  mapfile -t tracks <<<"$out"
  [[ ${#tracks[@]} -eq 4 ]] || fail "libgpod lists ${#tracks[@]} tracks: $out"
  read -r _ has _ thumbnails _ <<<"${tracks[0]}"
  [[ "$has $thumbnails" == "1 4" ]] || fail "libgpod: the covered song's art: ${tracks[0]}"
  read -r _ has _ thumbnails colours <<<"${tracks[1]}"
  [[ "$has $thumbnails" == "1 4" ]] || fail "libgpod: the art given: ${tracks[1]}"
  # Every thumbnail's centre in the picture's colour (RGB565 keeps 5 or 6 bits of each).
  for colour in $colours; do
    IFS=, read -r r g b <<<"${colour#*:}"
    ((r >= 192 && r <= 207 && g >= 56 && g <= 63 && b >= 40 && b <= 47)) ||
      fail "libgpod: a thumbnail of another colour than 200,60,40: $colour"
  done
  # A track without art: the flag 0 (never given any) or 2 (none), and no thumbnail.
  for i in 2 3; do
    read -r _ has _ thumbnails _ <<<"${tracks[i]}"
    [[ "$has" != 1 && "$thumbnails" == 0 ]] ||
      fail "libgpod: track $((i + 1)) has art it should not have: ${tracks[i]}"
  done
fi

# Refusals change nothing: the ArtworkDB and the database stay byte for byte.
database="$classic/iPod_Control/iTunes/iTunesDB"
cp "$artwork_db" "$work/artwork-before"
cp "$database" "$work/database-before"
for case in "art 1|2|art needs a track identifier and a picture or song file" \
  "art x FILE|2|the track identifier takes a whole number" \
  "art 1 FILE --remove|2|art --remove takes a track identifier alone" \
  "art 1 --title T|2|unknown option --title" \
  "art 1 $work/missing.jpg|1|no such file: $work/missing.jpg" \
  "art 9 FILE|1|there is no track 9 on the device (see halyard list)" \
  "art 9 --remove|1|there is no track 9 on the device (see halyard list)" \
  "art 1 $work/notes.jpg|1|KvSetTrackArtwork returned 15 (no picture the library can read" \
  "art 2 $data/cbr64-mono.mp3|1|KvSetTrackArtwork returned 15 (no picture the library can read"; do
  IFS='|' read -r words status message <<<"$case"
  words="${words//FILE/$work/solid.bmp}"
  # shellcheck disable=SC2086 # the words of the command line
  run "$words" "$status" "$halyard" $words --device "$classic"
  expect_text "$words" "$err" "$message"
  [[ -z "$out" ]] || fail "$words: printed '$out'"
done
cmp -s "$artwork_db" "$work/artwork-before" || fail "a refused art command changed the ArtworkDB"
cmp -s "$database" "$work/database-before" || fail "a refused art command changed the database"

# A model with a grey screen shows no cover art: the add goes on without it, art is refused
# with 17.
grey="$work/grey"
make_device "$grey" $'ModelNumStr: x9282\n'
run "add of a covered song to a grey screen" 0 "$halyard" add "$work/covered.mp3" --quiet \
  --device "$grey"
[[ ! -e "$grey/iPod_Control/Artwork" ]] || fail "a grey screen took cover art"
run "art on a grey screen" 1 "$halyard" art 1 "$work/solid.bmp" --device "$grey"
expect_text "art on a grey screen" "$err" "KvSetTrackArtwork returned 17 (the device has no colour"
[[ ! -e "$grey/iPod_Control/Artwork" ]] || fail "art on a grey screen wrote cover art"

finish
