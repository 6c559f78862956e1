#!/usr/bin/env bash
# Installs a build into a fresh prefix and builds a host against that prefix only, as a host
# developer would: the examples as installed, with CMake's find_package and (Linux) pkg-config;
# then runs what it built, and the installed sample host.
#   installed_tree_test.sh BUILD_DIR SOURCE_DIR VERSION DATA_DIR
#                          [TOOLCHAIN_FILE WINE_RUN WINE_PREFIX]   (the Windows build)
set -uo pipefail

build="$1"
source="$2"
version="$3"
data="$4"
toolchain="${5:-}"
wine_run="${6:-}"
wine_prefix="${7:-}"
work="$(mktemp -d "${TMPDIR:-/tmp}/halyard-installed.XXXXXX")"
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"

source "$(dirname "$0")/../support/checks.sh"

require "cmake --install" cmake --install "$build" --prefix "$prefix"
for file in include/Qo_Halyard.h include/Qo_Halyard_version.h \
    lib/cmake/Qo_Halyard/Qo_HalyardConfig.cmake share/doc/Qo_Halyard/CHANGELOG.md; do
  [[ -f "$prefix/$file" ]] || fail "not installed: $file"
done
grep -q "#define QO_HALYARD_VERSION \"$version\"" "$prefix/include/Qo_Halyard_version.h" ||
  fail "the installed version header does not say $version"

configure=(cmake -S "$source/tests/install" -B "$work/host"
           "-DQo_Halyard_DIR=$prefix/lib/cmake/Qo_Halyard"
           "-DHALYARD_EXAMPLES=$prefix/share/doc/Qo_Halyard/examples"
           "-DHALYARD_EXPECTED_VERSION=$version")
if [[ -n "$toolchain" ]]; then configure+=("-DCMAKE_TOOLCHAIN_FILE=$toolchain"); fi
require "configure the host against the installed tree" "${configure[@]}"
require "build the host against the installed tree" cmake --build "$work/host"

song="$data/cbr64-mono.mp3"
expect_inspection() {  # NAME OUTPUT
  [[ "$2" == *"type: MP3 "*"audio: MP3 "*"sample rate: 44100 Hz, 1 channel(s), 64000 bit/s"* ]] ||
    fail "$1: not the song's properties: $2"
}

if [[ -z "$toolchain" ]]; then
  out="$("$work/host/linked_host" "$song" 2>&1)" || fail "linked_host (CMake): exit status $?"
  expect_inspection "linked_host (CMake)" "$out"
  "$work/host/linked_host" "$source/README.md" >/dev/null 2>&1
  [[ $? -eq 1 ]] || fail "linked_host on a text file: not exit status 1"

  export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
  [[ "$(pkg-config --modversion qo_halyard)" == "$version" ]] || fail "pkg-config: not $version"
  # shellcheck disable=SC2046
  require "build with pkg-config" cc -std=c11 -o "$work/linked_host_pc" \
    "$prefix/share/doc/Qo_Halyard/examples/linked_host.c" $(pkg-config --cflags --libs qo_halyard)
  out="$(LD_LIBRARY_PATH="$prefix/lib" "$work/linked_host_pc" "$song" 2>&1)" ||
    fail "linked_host (pkg-config): exit status $?"
  expect_inspection "linked_host (pkg-config)" "$out"

  out="$("$prefix/bin/halyard" --version 2>&1)"
  [[ "$out" == "halyard $version" ]] || fail "installed halyard --version: $out"
else
  # The programs go beside the installed DLLs, as a host ships them.
  cp "$work/host/linked_host.exe" "$work/host/minimal_host.exe" "$prefix/bin/" ||
    fail "the host programs were not built"
  out="$("$wine_run" --prefix "$wine_prefix" "$prefix/bin/linked_host.exe" "$song" 2>&1)" ||
    fail "linked_host.exe: exit status $?: $out"
  expect_inspection "linked_host.exe" "$out"
  bash "$source/tests/tools/minimal_host_test.sh" "$wine_run" "$wine_prefix" \
    "$prefix/bin/halyard.exe" "$prefix/bin/minimal_host.exe" "$data" >"$work/log" 2>&1 ||
    fail "minimal_host on the installed DLLs: $(cat "$work/log")"
fi

finish
