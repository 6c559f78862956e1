#!/usr/bin/env bash
# Ctrl-C during `halyard add` stops the copy through the library: the add reports it was
# cancelled, and the device keeps no partial copy and its database as it was.
#   halyard_interrupt_test.sh HALYARD DATA_DIR
set -uo pipefail

halyard="$1"
data="$2"
work="$(mktemp -d "${TMPDIR:-/tmp}/halyard-interrupt.XXXXXX")"
trap 'rm -rf "$work"' EXIT

source "$(dirname "$0")/../support/checks.sh"

device="$work/device"
mkdir "$device"
"$halyard" init "$device" >/dev/null || stop "init"
cp "$device/iPod_Control/iTunes/iTunesDB" "$work/before"
# Real frames, then enough of the file (sparse, so it costs no disk) that the copy runs long
# after its first progress message.
source="$work/long.mp3"
cp "$data/cbr128-stereo-plain.mp3" "$source"
truncate -s 512M "$source"

mkfifo "$work/progress"
"$halyard" add "$source" --device "$device" >"$work/out" 2>"$work/progress" &
pid=$!
exec 3<"$work/progress"
# The first percentage shows that the copy has begun; stopping the program while the signal
# is sent keeps the rest of the copy from racing past it.
IFS= read -r -d '%' -u 3 _ || stop "no progress before the end"
kill -STOP "$pid"
kill -INT "$pid"
kill -CONT "$pid"
cat <&3 >"$work/err"
exec 3<&-
wait "$pid"
status=$?

[[ $status -ne 0 ]] || fail "the interrupted add succeeded: $(cat "$work/out")"
grep -q "cancelled" "$work/err" || fail "no word of the cancel: $(cat "$work/err")"
copies="$(find "$device/iPod_Control/Music" -type f | wc -l)"
[[ $copies -eq 0 ]] || fail "the partial copy is still there: $(find "$device/iPod_Control/Music" -type f)"
cmp -s "$work/before" "$device/iPod_Control/iTunes/iTunesDB" || fail "the database changed"
finish
