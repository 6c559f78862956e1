#!/usr/bin/env bash
# The manual page made at build time names every command that `halyard --help` lists, each with
# its usage:   halyard_man_test.sh HALYARD MANUAL_PAGE
set -uo pipefail
halyard="$1"
page="$2"
grep -q '^\.TH HALYARD' "$page" || { echo "FAIL: $page has no .TH HALYARD" >&2; exit 1; }
commands="$("$halyard" --help | awk '/^  [a-z]/ {print $1}')"
[[ -n "$commands" ]] || { echo "FAIL: halyard --help lists no command" >&2; exit 1; }
status=0
for command in $commands; do
  # The usage line: the name, then an argument in capitals, an option's bracket or the actions
  # it takes ("show|create").
  grep -Eq "^$command ([A-Z]|\[|[a-z]+\|)" "$page" || { echo "FAIL: no usage of $command" >&2; status=1; }
done
exit $status
