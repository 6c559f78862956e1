#!/usr/bin/env bash
# The sample host on a device too full for a file or for its new database, the device being a
# 1 MiB tmpfs mounted in a mount namespace of its own:
#   halyard_full_device_test.sh HALYARD DATA_DIR
# Exits with 77 (skipped) where this machine lets no user mount one.
set -uo pipefail

if [[ -z "${HALYARD_IN_NAMESPACE:-}" ]]; then
  namespace=(unshare --user --map-root-user --mount)
  if ! "${namespace[@]}" true 2>/dev/null; then
    echo "skipped: unshare cannot make a mount namespace here, so there is no small device"
    exit 77
  fi
  exec "${namespace[@]}" env HALYARD_IN_NAMESPACE=1 bash "$0" "$@"
fi

halyard="$1"
data="$2"
work="$(mktemp -d "${TMPDIR:-/tmp}/halyard-full.XXXXXX")"
device="$work/device"
mkdir "$device"
trap 'umount "$device" 2>/dev/null; rm -rf "$work"' EXIT
if ! mount -t tmpfs -o size=1m tmpfs "$device"; then
  echo "skipped: no tmpfs can be mounted here"
  exit 77
fi

source "$(dirname "$0")/../support/checks.sh"
free_bytes() { echo $(($(stat -f -c '%a * %S' "$device"))); }
fill_to() {  # BYTES: leaves that much free
  rm -f "$device/filler"
  head -c $(($(free_bytes) - $1)) /dev/zero >"$device/filler" 2>/dev/null
}
db="$device/iPod_Control/iTunes/iTunesDB"

# The earlier kind, which both forms of the add write.
source "$(dirname "$0")/earlier_device.sh"
earlier_device "$device"
# A file larger than the whole device: the sizes in units that show them.
for _ in $(seq 63); do cat "$data/cbr128-stereo-plain.mp3"; done >"$work/big.mp3"
run "add of a file larger than the device" 1 "$halyard" add "$work/big.mp3" --device "$device"
expect_match "add of a file larger than the device" "$err" \
  "the device is full: the file takes 3\.0 MiB, the device has 10[0-9][0-9] KiB free of 1\.0 MiB"

# Room for the copy and none for the new database: the rewrite fails, and the host says why.
before="$(cksum <"$db")"
fill_to 24576
for form in "" "--basic"; do
  run "add $form with no room for the database" 1 "$halyard" add $form "$data/cbr64-mono.mp3" \
    --quiet --device "$device"
  expect_match "add $form with no room for the database" "$err" \
    "the device has only [0-9]+ KiB free, too little for the copy and the new database beside the old one \([0-9]+ KiB\)"
  [[ "$(cksum <"$db")" == "$before" ]] || fail "add $form with no room: the database changed"
done

# A delete writes the new database beside the old one, without a backup to make room.
rm -f "$device/filler"
run "add with room" 0 "$halyard" add "$data/cbr64-mono.mp3" --quiet --device "$device"
rm -f "$db.bak"
fill_to 0
run "delete with no room for the database" 1 "$halyard" delete 1 --device "$device"
expect_match "delete with no room for the database" "$err" \
  "the device has only [0-9]+ bytes free, too little for the new database beside the old one \([0-9.]+ KiB\)"
run "count after the failed delete" 0 "$halyard" count --device "$device"
[[ "$out" == 1* ]] || fail "delete with no room: the track went"

finish
