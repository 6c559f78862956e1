#!/usr/bin/env bash
# Runs the Python binding's tests with Debian's pytest (python3-pytest) against the Linux build
# of the library, on a blank device folder mounted as the drive E:.
#   python_binding_test.sh BINDING_DIR
# The environment names the library, the layout program, the sample host and tests/data (see
# tests/bindings/CMakeLists.txt). Exit status 77 (a skip) only when pytest is not installed:
# scripts/install-deps installs python3-pytest.
set -euo pipefail
binding="$1"
pytest="$(command -v pytest-3 || true)"
if [[ -z "$pytest" ]]; then
  echo "skipped: pytest-3 not installed (scripts/install-deps installs python3-pytest)"
  exit 77
fi
work="$(mktemp -d "${TMPDIR:-/tmp}/halyard-python.XXXXXX")"
trap 'rm -rf "$work"' EXIT

source "$(dirname "$0")/blank_device.sh" "$work/device"
export PYTHONPATH="$binding${PYTHONPATH:+:$PYTHONPATH}"
export PYTHONDONTWRITEBYTECODE=1
"$pytest" -p no:cacheprovider -q "$binding/tests"
