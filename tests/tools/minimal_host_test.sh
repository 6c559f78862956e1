#!/usr/bin/env bash
# The example host under Wine, as a host developer would try it: a device made and filled by the
# Windows halyard.exe on drive E:, then listed by examples/minimal_host.c through the DLL.
#   minimal_host_test.sh WINE_RUN PREFIX HALYARD_EXE MINIMAL_HOST_EXE DATA_DIR
set -uo pipefail

wine_run="$1"
prefix="$2"
halyard="$3"
host="$4"
data="$5"
device="$(mktemp -d "${TMPDIR:-/tmp}/halyard-host.XXXXXX")"
trap 'rm -rf "$device"' EXIT

source "$(dirname "$0")/../support/checks.sh"
# on_device PROGRAM ARGS...: runs a Windows program with the device folder as drive E:.
on_device() { "$wine_run" --prefix "$prefix" --drive "E=$device" "$@" 2>"$device.err"; }

on_device "$halyard" init 'E:\' >/dev/null || fail "halyard init E:\\"
on_device "$halyard" add "$data/cbr64-mono.mp3" --title "First song" --drive 'E:\' >/dev/null ||
  fail "halyard add: $(cat "$device.err")"

for drive in 'E:\' ''; do  # the device given, and found by the library
  out="$(on_device "$host" $drive)"
  status=$?
  [[ $status -eq 0 ]] || fail "minimal_host $drive: exit status $status ($(cat "$device.err"))"
  [[ "$out" == *"First song.mp3"*"E:\\iPod_Control\\Music\\F00\\AAAA.mp3"* ]] ||
    fail "minimal_host $drive: the track is not listed: $out"
  [[ "$out" == *"1 track;"* ]] || fail "minimal_host $drive: not one track: $out"
done

# A fixed drive holds no device: the example says so and exits with 2.
out="$(on_device "$host" 'H:\')"
status=$?
[[ $status -eq 2 ]] || fail "minimal_host H:\\: exit status $status, expected 2"
grep -q "KvGetMusicInfoEx returned -1" "$device.err" || fail "minimal_host H:\\: no -1 reported"
rm -f "$device.err"

finish
