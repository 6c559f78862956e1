# Sourced by the shell tests: counted failures and the checks they share. A test that calls run
# or require first sets $work to a folder of its own; every test ends with finish.
failures=0

# fail MESSAGE: counts a failed check and says which; the test goes on to its other checks.
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# stop MESSAGE: a failed check that leaves nothing else to check; the test ends failed.
stop() {
  fail "$@"
  finish
}

# run NAME EXPECTED_STATUS COMMAND...: runs the command, keeps its output in $out and $err.
run() {
  local name="$1" expected="$2"
  shift 2
  "$@" >"$work/out" 2>"$work/err"
  local status=$?
  out="$(cat "$work/out")"
  err="$(cat "$work/err")"
  if [[ $status -ne $expected ]]; then
    fail "$name: exit status $status, expected $expected (stdout: $out; stderr: $err)"
  fi
}

# require NAME COMMAND...: runs the command; when it fails, shows what it printed and stops.
require() {
  local name="$1"
  shift
  if ! "$@" >"$work/log" 2>&1; then
    cat "$work/log" >&2
    stop "$name"
  fi
}

expect_text() {  # NAME HAYSTACK NEEDLE
  if [[ "$2" != *"$3"* ]]; then fail "$1: '$3' not in: $2"; fi
}

refuse_text() {  # NAME HAYSTACK NEEDLE
  if [[ "$2" == *"$3"* ]]; then fail "$1: '$3' in: $2"; fi
}

expect_match() {  # NAME HAYSTACK REGEX
  if [[ ! "$2" =~ $3 ]]; then fail "$1: /$3/ not in: $2"; fi
}

# finish [MESSAGE]: ends the test, failed when any check failed, else saying MESSAGE.
finish() {
  if ((failures != 0)); then
    echo "$failures check(s) failed" >&2
    exit 1
  fi
  echo "${1:-all checks passed}"
  exit 0
}
