# Sourced by the binding tests: makes a blank device in the folder $1 with the sample host
# ($HALYARD_TOOL init) and hands it to the library, which reads its drive table from the
# environment once loaded, as the removable drive E: (HALYARD_DEVICE_FOLDER names the folder
# for the tests' own checks).
"$HALYARD_TOOL" init "$1" >/dev/null
export HALYARD_EMULATED_DRIVES="E=removable:$1"
export HALYARD_DEVICE_FOLDER="$1"
