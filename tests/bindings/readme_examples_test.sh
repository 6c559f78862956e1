#!/usr/bin/env bash
# The C# and Python examples of the README, as they stand there, run against the Linux build of
# the library on a blank device folder mounted as E:, with the README's C:\Music\song.mp3 being a
# tagged song: each adds it with its tags and lists it. Given a text file in its place, the add
# throws.
#   readme_examples_test.sh README BINDINGS_DIR
# The environment is the binding tests' (tests/bindings/CMakeLists.txt). Exit status 77 (a skip)
# only when Mono or Python is not installed.
set -uo pipefail
readme="$1"
bindings="$2"
for program in mcs mono python3; do
  if ! command -v "$program" >/dev/null; then
    echo "skipped: $program not installed (scripts/install-deps installs it)"
    exit 77
  fi
done
work="$(mktemp -d "${TMPDIR:-/tmp}/halyard-readme.XXXXXX")"
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/../support/checks.sh"

# example LANGUAGE: the README's first fenced block in that language, its indentation removed.
example() {
  awk -v fence="\`\`\`$1" '
    !found && $1 == fence { inside = 1; found = 1; next }
    inside && $1 == "```" { exit }
    inside { sub(/^  /, ""); print }' "$readme"
}
example csharp >"$work/example.cs"
example python >"$work/example.py"
[[ -s "$work/example.cs" && -s "$work/example.py" ]] || stop "no examples in $readme"

song="$work/song.mp3"
cp "$HALYARD_TEST_DATA/vbr-joint-id3v2.mp3" "$song"
printf 'not a song\n' >"$work/notes.mp3"
readme_song='C:\Music\song.mp3'

# C#: the lines inside a Main, compiled with the bindings.
csharp_program() {  # SONG
  printf 'using System;\nstatic class Example {\nstatic void Main() {\n'
  sed "s|$(sed 's/\\/\\\\/g' <<<"$readme_song")|$1|g" "$work/example.cs"
  printf '}\n}\n'
}
export LD_LIBRARY_PATH="$(dirname "$QO_HALYARD_LIBRARY")${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
sources=("$bindings/csharp/QoHalyard.Native.cs" "$bindings/csharp/QoHalyard.cs"
         "$bindings/csharp/ProgressWindow.cs")
for run in song notes; do
  csharp_program "$work/$run.mp3" >"$work/$run.cs"
  if ! mcs -warnaserror -out:"$work/$run.exe" "${sources[@]}" "$work/$run.cs" >"$work/mcs" 2>&1; then
    fail "the C# example does not build: $(cat "$work/mcs")"
    continue
  fi
  cp "$bindings/csharp/Qo_Halyard.dll.config" "$work/$run.exe.config"
  source "$(dirname "$0")/blank_device.sh" "$work/csharp-$run"
  mono "$work/$run.exe" >"$work/out" 2>"$work/err"
  status=$?
  if [[ $run == song ]]; then
    [[ $status -eq 0 && "$(cat "$work/out")" == $'1: Varied by Halyard\nVaried' ]] ||
      fail "the C# example: status $status, printed: $(cat "$work/out" "$work/err")"
  else
    [[ $status -ne 0 ]] && grep -q 'HalyardException.*KvAddTrack returned 9' "$work/err" ||
      fail "the C# example with a text file: status $status, printed: $(cat "$work/out" "$work/err")"
  fi
done

# Python: the example as a script; for the text file only the add takes it, as inspect would
# refuse it first.
export PYTHONPATH="$bindings/python" PYTHONDONTWRITEBYTECODE=1
for run in song notes; do
  add_file="$work/$run.mp3"
  sed -e "/add(/s|$(sed 's/\\/\\\\/g' <<<"$readme_song")|$add_file|" \
      -e "s|$(sed 's/\\/\\\\/g' <<<"$readme_song")|$song|g" "$work/example.py" >"$work/$run.py"
  source "$(dirname "$0")/blank_device.sh" "$work/python-$run"
  python3 "$work/$run.py" >"$work/out" 2>"$work/err"
  status=$?
  if [[ $run == song ]]; then
    [[ $status -eq 0 && "$(cat "$work/out")" =~ ^[1-9][0-9]*$'\n1 Varied Halyard\n1 Varied'$ ]] ||
      fail "the Python example: status $status, printed: $(cat "$work/out" "$work/err")"
  else
    [[ $status -ne 0 ]] && grep -q '^qo_halyard.HalyardError: KvAddTrack returned 9' "$work/err" ||
      fail "the Python example with a text file: status $status, printed: $(cat "$work/out" "$work/err")"
  fi
done

finish "ok: the README's C# and Python examples add a song with its tags and refuse a text file"
