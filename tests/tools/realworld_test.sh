#!/usr/bin/env bash
# Media and databases from real devices and other projects' test suites, run through the sample
# host as a user would: `halyard info` on every media file, `halyard list` on a device holding
# each database. Whatever a file holds, the host must not crash nor the sanitizers report.
#   realworld_test.sh HALYARD REALWORLD_DIR
# Exits 77 (skipped) when the folder is absent.
set -uo pipefail

halyard="$1"
realworld="$2"
[[ -d "$realworld/media" && -d "$realworld/databases" ]] || exit 77
work="$(mktemp -d "${TMPDIR:-/tmp}/halyard-realworld.XXXXXX")"
trap 'rm -rf "$work"' EXIT

source "$(dirname "$0")/../support/checks.sh"
inspected=0
listed=0

# check NAME COMMAND...: runs the command; a status of 128 or more (a signal) or a sanitizer's
# report on standard error is a failure. Sets $status.
check() {
  local name="$1"
  shift
  "$@" >"$work/out" 2>"$work/err"
  status=$?
  if ((status >= 128)); then
    fail "$name: ended by signal $((status - 128))"
  elif grep -q -E 'Sanitizer|runtime error:' "$work/err"; then
    fail "$name: sanitizer report: $(head -5 "$work/err")"
  fi
}

while IFS= read -r -d '' file; do
  check "info $file" "$halyard" info "$file"
  ((status == 0)) && inspected=$((inspected + 1))
  check "info --json $file" "$halyard" info --json "$file"
done < <(find "$realworld/media" -type f \( -iname '*.mp3' -o -iname '*.mp4' -o -iname '*.m4a' \
  -o -iname '*.m4v' \) -print0 | sort -z)

for file in "$realworld"/databases/* "$realworld"/databases-reshaped/*; do
  [[ -f "$file" ]] || continue
  device="$work/device"
  rm -rf "$device"
  mkdir "$device"
  check "init for $file" "$halyard" init "$device"
  cp "$file" "$device/iPod_Control/iTunes/iTunesDB"
  check "list $file" "$halyard" list --device "$device"
  ((status == 0)) && listed=$((listed + 1))
  check "list --json $file" "$halyard" list --json --device "$device"
done

# A host that refused every file would pass the checks above without having read anything.
((inspected > 0)) || fail "no media file inspected"
((listed > 0)) || fail "no database listed"
echo "inspected $inspected media files, listed $listed databases"
finish
