#!/usr/bin/env bash
# halyard.exe under Wine with text beyond ASCII: a file named "Café 東京.mp3" is inspected and
# added with the title "Ünïcödé 東京", and the listing prints both back in UTF-8; a playlist of
# that name is made, listed and found by it.
#   unicode_test.sh WINE_RUN PREFIX HALYARD_EXE DATA_DIR
set -uo pipefail

wine_run="$1"
prefix="$2"
halyard="$3"
data="$4"
device="$(mktemp -d "${TMPDIR:-/tmp}/halyard-unicode.XXXXXX")"
media="$(mktemp -d "${TMPDIR:-/tmp}/halyard-unicode-media.XXXXXX")"
trap 'rm -rf "$device" "$media" "$device.err"' EXIT

source "$(dirname "$0")/../support/checks.sh"
on_device() { "$wine_run" --prefix "$prefix" --drive "E=$device" "$@" 2>"$device.err"; }

title="Ünïcödé 東京"
cp "$data/cbr64-mono.mp3" "$media/Café 東京.mp3"
source="Z:${media//\//\\}\\Café 東京.mp3"

on_device "$halyard" init 'E:\' >/dev/null || fail "init: $(cat "$device.err")"
out="$(on_device "$halyard" info "$source")" || fail "info of a file named beyond ASCII: $(cat "$device.err")"
[[ "$out" == *"MP3"* ]] || fail "info: $out"
out="$(on_device "$halyard" add "$source" --title "$title" --drive 'E:\')" ||
  fail "add: $(cat "$device.err")"
[[ "$out" == *"$title"* ]] || fail "add does not print the title in UTF-8: $out"
out="$(on_device "$halyard" list --json --drive 'E:\')" || fail "list: $(cat "$device.err")"
[[ "$out" == *"$title"* ]] || fail "the listing does not give the title back: $out"
[[ "$out" != *"?"* ]] || fail "a character was lost on the way: $out"
# A playlist named beyond ASCII: made, listed and found again by that name.
out="$(on_device "$halyard" playlist create "$title" 1 --drive 'E:\')" ||
  fail "playlist create: $(cat "$device.err")"
[[ "$out" == *"\"$title\": 1 track"* ]] || fail "playlist create does not print the name: $out"
out="$(on_device "$halyard" playlists --json --drive 'E:\')" || fail "playlists: $(cat "$device.err")"
[[ "$out" == *"\"name\": \"$title\""* ]] || fail "the playlists do not give the name back: $out"
out="$(on_device "$halyard" playlist show "$title" --json --drive 'E:\')" ||
  fail "playlist show by a name beyond ASCII: $(cat "$device.err")"
[[ "$out" == *'"trackIds": [1]'* ]] || fail "playlist show: $out"

finish
