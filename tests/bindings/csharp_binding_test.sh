#!/usr/bin/env bash
# Builds the C# binding, its tests and its sample with Mono's mcs and runs them with mono
# against the Linux build of the library, on a blank device folder mounted as the drive E:.
#   csharp_binding_test.sh BINDING_DIR
# The environment names the library, the layout program, the sample host and tests/data (see
# tests/bindings/CMakeLists.txt). Exit status 77 (a skip) only when Mono is not installed:
# scripts/install-deps installs mono-mcs and mono-runtime.
set -euo pipefail
binding="$1"
if ! command -v mcs >/dev/null || ! command -v mono >/dev/null; then
  echo "skipped: Mono not installed (scripts/install-deps installs mono-mcs and mono-runtime)"
  exit 77
fi
work="$(mktemp -d "${TMPDIR:-/tmp}/halyard-csharp.XXXXXX")"
trap 'rm -rf "$work"' EXIT

sources=("$binding/QoHalyard.Native.cs" "$binding/QoHalyard.cs" "$binding/ProgressWindow.cs")
mcs -warnaserror -out:"$work/BindingTest.exe" "${sources[@]}" "$binding/tests/BindingTest.cs"
mcs -warnaserror -out:"$work/Sample.exe" "${sources[@]}" "$binding/Sample/Program.cs"
# Mono finds the library by the assembly's config and the library path.
cp "$binding/Qo_Halyard.dll.config" "$work/BindingTest.exe.config"
cp "$binding/Qo_Halyard.dll.config" "$work/Sample.exe.config"
export LD_LIBRARY_PATH="$(dirname "$QO_HALYARD_LIBRARY")${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"

source "$(dirname "$0")/blank_device.sh" "$work/device"
mono "$work/BindingTest.exe"

out="$(mono "$work/Sample.exe" --drive 'E:\' "$HALYARD_TEST_DATA/cbr64-mono.mp3")"
expected="$HALYARD_TEST_DATA/cbr64-mono.mp3: MP3, 3056 ms, 44100 Hz"
if [[ "$out" != "$expected"*"0 track(s); "*" MiB free of "*" MiB" ]]; then
  echo "FAIL: the sample printed: $out" >&2
  exit 1
fi
echo "ok: the sample inspects the song and lists the blank device"
